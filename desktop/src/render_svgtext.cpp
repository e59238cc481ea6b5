// The text passes over a figure document before it is drawn: geometry
// numbers kept within bounds, long straight-line paths clipped, dark-theme
// greys.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/render.h"
#include "qo/runtime/floattext.h"

namespace desktop {

namespace {

// The figures' 520 by 340 view box widened by 4000 on every side.
constexpr double kClipLeft = -4000, kClipRight = 4520, kClipTop = -4000, kClipBottom = 4340;
// A path whose coordinates all stay within this is copied as written.
constexpr double kPathCopyLimit = 3000;
// A number attribute whose magnitude goes beyond this is written as this bound with its sign kept;
// see clamp_number_token.
constexpr double kNumberLimit = 100000;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool ends_in_exponent(const std::string& token) {
  return !token.empty() && (token.back() == 'e' || token.back() == 'E');
}

// Exact, case-sensitive match against a fixed list; "points" is on it so polygon and polyline
// coordinate lists are bounded like single numbers.
bool is_number_attribute(std::string_view name) {
  static constexpr std::string_view kNames[] = {"x",  "y",  "r",  "cx", "cy",    "x1",     "y1",
                                                "x2", "y2", "rx", "ry", "width", "height", "points"};
  for (std::string_view n : kNames)
    if (name == n) return true;
  return false;
}

// One command letter with the numbers that followed it, in order; read_line_path keeps a path only
// when every letter is M or L.
struct PathCommand {
  char letter;
  std::vector<double> numbers;
};

// The path as absolute M and L commands with coordinate pairs, or nothing
// when it is anything else (other commands, unreadable numbers, a number
// before the first command, an odd count of numbers).
std::optional<std::vector<PathCommand>> read_line_path(std::string_view d) {
  std::vector<PathCommand> commands;
  std::string token;
  bool ok = true;
  auto end_token = [&] {
    if (token.empty()) return;
    std::optional<double> v = qo::parse_decimal(token);
    if (!v || commands.empty())
      ok = false;
    else
      commands.back().numbers.push_back(*v);
    token.clear();
  };
  // Letters other than e and E start a command, and blanks and commas end a number. A minus starts
  // a new number unless it follows an exponent, so "M10-5" gives the pair 10,-5 while "1e-5" stays
  // one number.
  for (char c : d) {
    if (is_ascii_letter(c) && c != 'e' && c != 'E') {
      end_token();
      // Relative (lowercase) commands and curves mark the read as failed, but the scan still runs
      // to the end; only the final ok decides.
      if (c != 'M' && c != 'L') ok = false;
      commands.push_back({c, {}});
    } else if (is_blank(c) || c == ',') {
      end_token();
    } else if (c == '-') {
      if (!token.empty() && !ends_in_exponent(token)) end_token();
      token += c;
    } else {
      token += c;
    }
  }
  end_token();
  // An M with no numbers passes, since zero is even.
  for (const PathCommand& command : commands)
    if (command.numbers.size() % 2 != 0) ok = false;
  if (!ok) return std::nullopt;
  return commands;
}

bool in_clip_box(double x, double y) {
  return x >= kClipLeft && x <= kClipRight && y >= kClipTop && y <= kClipBottom;
}

// Narrows [t0, t1] by one edge of the clip box (p t <= q); false when the
// line lies wholly outside it.
bool clip_edge(double p, double q, double& t0, double& t1) {
  // A line parallel to this edge is kept whole when it lies on the inner side (q >= 0) and dropped
  // otherwise; t0 and t1 are left unchanged.
  if (p == 0) return q >= 0;
  double r = q / p;
  // With p < 0 the line enters through this edge at r, which can only raise t0; with p > 0 it
  // leaves at r, which can only lower t1. Once they cross, nothing of the line is inside.
  if (p < 0) {
    if (r > t1) return false;
    if (r > t0) t0 = r;
  } else {
    if (r < t0) return false;
    if (r < t1) t1 = r;
  }
  return true;
}

// The part of the line (x0,y0)-(x1,y1) inside the clip box as the
// parameters t0..t1 along it; false when nothing of it is inside. A line
// with an infinite end has no usable part (its points would not be numbers).
bool clip_line(double x0, double y0, double x1, double y1, double& t0, double& t1) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
  double dx = x1 - x0, dy = y1 - y0;
  t0 = 0;
  t1 = 1;
  // Edges are tested left, right, top, bottom, and && stops at the first rejection. Example:
  // (0,0)-(10000,0) has dx = 10000; the right edge gives q = 4520, so t1 = 0.452 and the exit
  // point is x = 4520.
  return clip_edge(-dx, x0 - kClipLeft, t0, t1) && clip_edge(dx, kClipRight - x0, t0, t1) &&
         clip_edge(-dy, y0 - kClipTop, t0, t1) && clip_edge(dy, kClipBottom - y0, t0, t1) && t0 <= t1;
}

// Each point ends with a space as separator; rebuild_clipped_path strips the last one.
void write_point(std::string& out, char command, double x, double y) {
  out += command;
  out += short_number_text(x);
  out += ',';
  out += short_number_text(y);
  out += ' ';
}

std::string rebuild_clipped_path(const std::vector<PathCommand>& commands) {
  std::string out;
  bool have_previous = false;
  double px = 0, py = 0;  // the previous pair as written, not clipped
  bool pen_down = false;
  double pen_x = 0, pen_y = 0;
  for (const PathCommand& command : commands) {
    for (std::size_t i = 0; i + 1 < command.numbers.size(); i += 2) {
      double x = command.numbers[i], y = command.numbers[i + 1];
      // The first pair of an M starts a subpath, and later pairs of the same M are line ends, as
      // in SVG. An L before any pair is treated as a move.
      bool move = (command.letter == 'M' && i == 0) || (command.letter == 'L' && !have_previous);
      if (move) {
        // A move outside the box lifts the pen and writes nothing; the next segment that reaches
        // the box writes its own M at its entry point.
        pen_down = in_clip_box(x, y);
        if (pen_down) {
          write_point(out, 'M', x, y);
          pen_x = x;
          pen_y = y;
        }
      } else {
        double t0 = 0, t1 = 1;
        if (clip_line(px, py, x, y, t0, t1)) {
          double entry_x = px + t0 * (x - px), entry_y = py + t0 * (y - py);
          double exit_x = px + t1 * (x - px), exit_y = py + t1 * (y - py);
          // A new M is written when the pen is up or stands elsewhere; when the previous segment
          // ended exactly at this entry, the line just continues.
          if (!(pen_down && pen_x == entry_x && pen_y == entry_y)) write_point(out, 'M', entry_x, entry_y);
          write_point(out, 'L', exit_x, exit_y);
          pen_down = true;
          pen_x = exit_x;
          pen_y = exit_y;
        }
      }
      // The unclipped pair is remembered, so the next segment is clipped from where the path
      // really was, not from where its drawn part stopped.
      px = x;
      py = y;
      have_previous = true;
    }
  }
  while (!out.empty() && is_blank(out.back())) out.pop_back();
  // When no part of the path touches the box, the result is a single move, so the attribute never
  // ends up empty.
  if (out.empty()) out = "M0,0";
  return out;
}

}  // namespace

std::string short_number_text(double x) {
  // Two decimals, then trailing zeros and a bare point are dropped: a text of 3.10 becomes 3.1 and
  // 2.00 becomes 2.
  std::string text = qo::fixed_text(x, 2);
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty() || text == "-") return std::string(1, '0');
  return text;
}

void clamp_number_token(std::string& out, std::string_view token) {
  if (token.empty()) return;
  std::optional<double> v = qo::parse_decimal(token);
  // A token that does not parse is copied unchanged, as is any value within the limit. Example:
  // 250000 becomes 100000 and -1e9 becomes -100000; a value that is not finite becomes 0.
  if (!v || std::fabs(*v) <= kNumberLimit) {
    out.append(token);
  } else if (!std::isfinite(*v)) {
    out += '0';
  } else {
    out += short_number_text(*v < 0 ? -kNumberLimit : kNumberLimit);
  }
}

std::string sanitize_svg_numbers(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  std::string token;
  auto write_token = [&] {
    clamp_number_token(out, token);
    token.clear();
  };
  // Digits, points, a leading sign and a sign after an exponent build one number token; any other
  // character ends it and is copied. An e with no digits before it is plain text, so a word such
  // as "scale" passes through letter by letter.
  for (char c : value) {
    if (is_ascii_digit(c) || c == '.') {
      token += c;
    } else if (c == '+' || c == '-') {
      if (token.empty() || ends_in_exponent(token)) {
        token += c;
      } else {
        write_token();
        out += c;
      }
    } else if (c == 'e' || c == 'E') {
      if (token.empty())
        out += c;
      else
        token += c;
    } else {
      write_token();
      out += c;
    }
  }
  write_token();
  return out;
}

std::string clip_path_data(std::string_view d) {
  if (d.empty()) return {};
  std::optional<std::vector<PathCommand>> commands = read_line_path(d);
  // A path with curves, relative commands or numbers it cannot read is not clipped; only its
  // numbers are bounded.
  if (!commands) return sanitize_svg_numbers(d);
  bool within = true;
  for (const PathCommand& command : *commands)
    for (double v : command.numbers)
      if (!(std::fabs(v) <= kPathCopyLimit)) within = false;
  // Within the limit the original text is kept byte for byte, so ordinary figures are not
  // reformatted.
  if (within) return std::string(d);
  return rebuild_clipped_path(*commands);
}

std::string rewrite_svg_numbers(std::string_view svg) {
  std::string out;
  out.reserve(svg.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t eq = svg.find("=\"", pos);
    if (eq == std::string_view::npos) break;
    std::size_t name_start = eq;
    while (name_start > pos && is_name_char(svg[name_start - 1])) --name_start;
    std::string_view name = svg.substr(name_start, eq - name_start);
    std::size_t close = svg.find('"', eq + 2);
    // An unclosed value ends the scan; everything from pos on is appended unchanged below.
    if (close == std::string_view::npos) break;
    out.append(svg.substr(pos, eq - pos));
    out += "=\"";
    std::string_view value = svg.substr(eq + 2, close - eq - 2);
    // Only a name preceded by a space is rewritten, so a name after a colon, or one glued to the
    // previous value, is copied as written. The whole run counts as the name, so stroke-width does
    // not match width.
    bool rewrite = name_start > pos && svg[name_start - 1] == ' ';
    if (rewrite && name == "d")
      out += clip_path_data(value);
    else if (rewrite && is_number_attribute(name))
      out += sanitize_svg_numbers(value);
    else
      out.append(value);
    out += '"';
    pos = close + 1;
  }
  // The text after the last complete attribute, or all of it when none was found.
  out.append(svg.substr(pos));
  return out;
}

std::string recolour_for_dark(std::string svg) {
  static constexpr std::string_view kPairs[][2] = {
      {"#85828f", "#b4b1bf"},
      {"#7f7c8a", "#b9b6c4"},
      {"#8a8794", "#a19eac"},
  };
  for (const auto& pair : kPairs) {
    std::size_t at = 0;
    // Each pair is replaced in turn across the whole text. at moves past the inserted colour, so a
    // replacement is never searched again in the same pass. Matching is case-sensitive.
    while ((at = svg.find(pair[0], at)) != std::string::npos) {
      svg.replace(at, pair[0].size(), pair[1]);
      at += pair[1].size();
    }
  }
  return svg;
}

}  // namespace desktop
