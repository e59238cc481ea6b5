// The self-test's question check and formula check.
#include <algorithm>
#include <variant>

#include "desktop/math.h"
#include "desktop/math_paint.h"
#include "desktop/selftest.h"
#include "json_members.h"
#include "qo/runtime/typed_input.h"

namespace desktop {

namespace {

// How many distinct alternatives beside the reading are searched for the capability; this is the 6
// in own_in_top6.
constexpr std::size_t kAlternativesShown = 6;

using detail::text_member;

// A question read as its own capability also counts toward own_in_top6, so own_in_top6 is never
// below read_as_own.
void count_reading(AskCounts& counts, QuestionReading reading) {
  switch (reading) {
    case QuestionReading::Own:
      ++counts.read_as_own;
      ++counts.own_in_top6;
      break;
    case QuestionReading::OwnInTop6:
      ++counts.own_in_top6;
      break;
    case QuestionReading::Other:
      break;
  }
}

// Counts how `classify(cap, question)` reads every non-empty worked question
// (trimmed).
template <class Classify>
AskCounts count_questions(const std::vector<CheckedCapability>& caps, Classify classify) {
  AskCounts counts;
  for (const CheckedCapability& cap : caps) {
    const std::string_view question = qo::trim_unicode_white_space(cap.data->question);
    // Blank questions are neither counted nor classified.
    if (question.empty()) continue;
    ++counts.example_questions;
    count_reading(counts, classify(cap, question));
  }
  return counts;
}

bool has_equation_text(const CapData& cap) {
  // True when any equation run has text; this lets a capability with equation text but no math
  // tree still count as a formula.
  return std::any_of(cap.eq.begin(), cap.eq.end(), [](const EquationRun& run) { return !run.text.empty(); });
}

}  // namespace

QuestionReading classify_reading(const qo::Json& reply, std::string_view key) {
  const std::string* read = text_member(reply, "capability");
  // A reply without a text capability member counts as a miss.
  if (read == nullptr) return QuestionReading::Other;
  if (*read == key) return QuestionReading::Own;
  // The alternatives the window would offer beside the reading: distinct,
  // without the read capability, the first six.
  const qo::Json* alternatives = reply.get("alternatives");
  if (alternatives == nullptr || !alternatives->is_array()) return QuestionReading::Other;
  std::vector<std::string> offered;
  for (const qo::Json& item : alternatives->items()) {
    const std::string* cap = text_member(item, "capability");
    if (cap == nullptr || *cap == *read) continue;
    // Duplicates are skipped before counting, so six distinct names are looked at. Example:
    // alternatives A, read, A, B, C, D, E, F, G offer A to F and never reach G.
    if (std::find(offered.begin(), offered.end(), *cap) != offered.end()) continue;
    offered.push_back(*cap);
    if (offered.size() == kAlternativesShown) break;
  }
  return std::find(offered.begin(), offered.end(), key) != offered.end() ? QuestionReading::OwnInTop6
                                                                         : QuestionReading::Other;
}

std::vector<CheckedCapability> checked_capabilities(const SelftestSources& sources,
                                                    const std::function<const ModelDocument&(std::size_t)>& document) {
  std::vector<CheckedCapability> out;
  if (sources.catalog == nullptr) return out;
  for (const IndexModel& entry : *sources.catalog) {
    const auto registered = std::find(sources.model_ids.begin(), sources.model_ids.end(), entry.id);
    // Catalog models that are not registered are left out; a registered model's position in
    // model_ids is the index passed to document.
    if (registered == sources.model_ids.end()) continue;
    const ModelDocument& doc = document(static_cast<std::size_t>(registered - sources.model_ids.begin()));
    std::vector<const std::pair<const std::string, CapData>*> caps;
    // These are pointers into the document the callback returns, so that document must outlive the
    // returned list.
    for (const auto& cap : doc.caps) caps.push_back(&cap);
    // Sorted by key, so the check order depends only on the keys and not on how doc.caps iterates.
    std::sort(caps.begin(), caps.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const auto* cap : caps) out.push_back(CheckedCapability{entry.id, cap->first, &cap->second});
  }
  return out;
}

AskCounts ask_check(const std::vector<CheckedCapability>& caps,
                    const std::function<qo::Json(std::string_view, std::string_view)>& read) {
  return count_questions(caps, [&](const CheckedCapability& cap, std::string_view question) {
    return classify_reading(read(cap.model_id, question), cap.key);
  });
}

QuestionReading classify_reading(const AskOutcome& outcome, std::string_view model_id, std::string_view key) {
  const auto* reading = std::get_if<AskReading>(&outcome);
  // Only an AskReading counts; any other outcome is a miss.
  if (reading == nullptr) return QuestionReading::Other;
  const auto is_this = [&](const SearchHit& hit) { return hit.model_id == model_id && hit.key == key; };
  if (is_this(reading->hit)) return QuestionReading::Own;
  // Unlike the JSON form, every alternative in the reading is searched, with no cut at six.
  return std::any_of(reading->alternatives.begin(), reading->alternatives.end(), is_this) ? QuestionReading::OwnInTop6
                                                                                          : QuestionReading::Other;
}

AskCounts ask_bridge_check(const std::vector<CheckedCapability>& caps,
                           const std::function<AskOutcome(std::string_view, std::string_view)>& ask) {
  return count_questions(caps, [&](const CheckedCapability& cap, std::string_view question) {
    return classify_reading(ask(cap.model_id, question), cap.model_id, cap.key);
  });
}

MathCounts math_check(const std::vector<CheckedCapability>& caps, const TextMeasurer& fonts) {
  MathCounts counts;
  for (const CheckedCapability& cap : caps) {
    const CapData& data = *cap.data;
    const std::string label = cap.model_id + "/" + cap.key;
    // A formula is a capability with equation text or a math tree. Only the tree is typeset, so
    // one with text alone is counted here but never typeset.
    if (has_equation_text(data) || data.math) ++counts.formulas;
    if (data.math) {
      auto result = typeset_check(fonts, *data.math, kEquationSize);
      if (std::holds_alternative<TypesetSize>(result))
        ++counts.typeset;
      else
        counts.failures.push_back(label + ": " + std::get<std::string>(result));
    }
    // Every condition is counted, but only those with a math tree are typeset.
    counts.conditions += data.conditions.size();
    for (const std::optional<qo::Json>& tree : data.cond_math) {
      if (!tree) continue;
      auto result = typeset_check(fonts, *tree, kConditionSize);
      if (std::holds_alternative<TypesetSize>(result))
        ++counts.conditions_typeset;
      else
        counts.failures.push_back(label + " (condition): " + std::get<std::string>(result));
    }
  }
  return counts;
}

}  // namespace desktop
