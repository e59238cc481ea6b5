// The decisions of the answer panel, the figures panel and the model page.
#include "desktop/panels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "qo/runtime/py.h"
#include "qo/runtime/pymethods.h"

namespace desktop {

namespace {

struct OutcomeHeading {
  std::string_view outcome;
  std::string_view heading;
};

// Searched in order by outcome_heading; an outcome missing from the table reads as "Not computed".
constexpr OutcomeHeading kOutcomeHeadings[] = {
    {"SOLVED", "Answer"},
    {"AMBIGUOUS", "More than one reading"},
    {"NO_SOLUTION", "No admissible answer"},
    {"OUT_OF_SCOPE", "Outside this model"},
    {"INVALID_INPUT", "An input cannot be used"},
    {"MISSING_INPUT", "A value is missing"},
    {"UNRECOGNIZED_FORMAT", "Not understood"},
};
constexpr std::string_view kNotComputed = "Not computed";

// Fixed notation into a 64-byte buffer; a value whose text does not fit, such as 1e100 with no
// decimals, gives "?".
std::string fixed(double x, int decimals) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "?";
  return std::string(buf, end);
}

}  // namespace

// Upper-cases through the runtime's str upper method; if that call fails or returns no string, the
// text comes back unchanged.
std::string upper_case(std::string_view text) {
  const qo::PyResult upper = qo::py_call_method(qo::py_new_str(text), "upper", {});
  if (!upper.ok() || !upper.value().is_str()) return std::string(text);
  return std::string(upper.value().as_str());
}

std::string_view outcome_heading(std::string_view outcome) {
  for (const OutcomeHeading& entry : kOutcomeHeadings)
    if (entry.outcome == outcome) return entry.heading;
  return kNotComputed;
}

// A non-finite time reads as 0, giving "0.00 ms"; 0.5 gives "0.50 ms", 12.34 gives "12.3 ms",
// 250.6 gives "251 ms".
std::string timing_text(double ms) {
  if (!std::isfinite(ms)) ms = 0.0;
  const int decimals = ms < 1.0 ? 2 : ms < 100.0 ? 1 : 0;
  return fixed(ms, decimals) + " ms";
}

std::string computed_in_text(double ms) { return "Computed in " + timing_text(ms) + " on this computer."; }

std::string assumptions_text(const std::vector<std::string>& assumptions) {
  if (assumptions.empty()) return {};
  std::string out = "Assumes: ";
  for (std::size_t i = 0; i < assumptions.size(); ++i) {
    if (i > 0) out += "; ";
    out += assumptions[i];
  }
  return out;
}

std::string shown_value_text(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Reached only when a further character starts after kValueShownChars have been counted, so a
    // text of exactly that many characters is returned whole.
    if (chars == kValueShownChars) return std::string(text.substr(0, i)) + " …";
    ++chars;
  }
  return std::string(text);
}

std::string copy_text(const ValueLine& line) {
  if (line.unit.empty()) return line.exact;
  return line.exact + " " + line.unit;
}

bool shows_explanation(const AnswerView& answer) { return answer.solved && answer.explanation.has_value(); }

// The note shows only when there are no figures, an answer exists and was solved, and the page is
// not busy.
bool shows_no_figure_note(const CapabilityPage& page) {
  return page.figures.empty() && page.answer.has_value() && page.answer->solved && !page.busy;
}

int figure_columns(float width) { return width >= 900.0f ? 2 : 1; }

// 800 gives floor(2.22) = 2 columns; 1200 and wider are capped at 3.
int topic_columns(float width) {
  if (!(width >= 360.0f)) return 1;  // also for a width that is not a number
  return static_cast<int>(std::min(3.0f, std::floor(width / 360.0f)));
}

// Seven items in 3 columns give rows of 3, 3 and 1; columns below 1 count as 1, and no items give
// no rows.
std::vector<std::size_t> grid_row_sizes(std::size_t count, int columns) {
  const std::size_t per_row = static_cast<std::size_t>(std::max(columns, 1));
  std::vector<std::size_t> rows;
  for (std::size_t done = 0; done < count; done += per_row) rows.push_back(std::min(per_row, count - done));
  return rows;
}

// The width is the room or 80% of the pixel width, whichever is less, and never negative; the
// height keeps the aspect: room 500 for 400×200 pixels gives 320×160.
ImageSize figure_image_size(float room, int pixel_width, int pixel_height) {
  if (pixel_width <= 0 || pixel_height <= 0) return {};
  const float width = std::max(0.0f, std::min(room, 0.8f * static_cast<float>(pixel_width)));
  return {width, width * static_cast<float>(pixel_height) / static_cast<float>(pixel_width)};
}

std::size_t listed_capabilities(const IndexModel& model) {
  std::size_t n = 0;
  for (const IndexTopic& topic : model.topics) n += topic.caps.size();
  return n;
}

// For example "12 capabilities in 3 topics · version " followed by the model's version.
std::string model_counts_text(const IndexModel& model) {
  return std::to_string(listed_capabilities(model)) + " capabilities in " + std::to_string(model.topics.size()) +
         " topics · version " + model.version;
}

}  // namespace desktop
