/*
 * Turns loosely written request values (plain text, whole numbers, floats or JSON) into typed
 * procedure inputs, according to the declared input's type. coerce_input dispatches on the
 * declared type to one rule per type. Each rule either returns a typed value, refuses with a
 * message that begins with the input's symbol, or reports a mismatch when the value has the wrong
 * shape for that type. Lists, matrices and edge lists are first brought to rows of InputValue
 * items, taken from JSON arrays or from text. Every item then goes through input_number or
 * input_value_text, so JSON and text inputs share one reading path.
 */
#include "qo/engine/coerce.h"

#include <cmath>
#include <utility>

#include "number_text.h"
#include "qo/engine/expr.h"
#include "qo/runtime/floattext.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/pyre.h"
#include "text_parts.h"
#include "qo/runtime/utf8.h"

namespace qo {

namespace {

// Read by looks_like_whole_number, coerce_integer and input_number, which treat this sign as an
// ASCII '-', so "−5" reads as -5.
constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212

using text_parts::lowercase;

// Scans left to right and resumes after each hit, so a replacement is never rescanned; callers
// here pass only kMinusSign as from.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Matching is per byte, so chars must hold only ASCII characters, as the callers' "," and ",_" do.
std::string remove_chars(std::string_view text, std::string_view chars) {
  std::string out;
  for (const char c : text)
    if (chars.find(c) == std::string_view::npos) out += c;
  return out;
}

// True for empty text and for text made only of Unicode white space.
bool is_blank_text(std::string_view text) { return trim_unicode_white_space(text).empty(); }

std::string count_text(std::uint64_t n) { return std::to_string(n); }

// The two count bounds shared by text, vector and edges.
std::optional<std::string> count_refusal(const PackInput& in, std::uint64_t count) {
  // Both bounds are optional and inclusive: with min_length 2, a count of 1 is refused and 2
  // passes. The minimum is checked first, so a count below it is reported as too few even when a
  // maximum is also set.
  if (in.min_length && count < *in.min_length)
    return in.symbol + ": needs at least " + count_text(*in.min_length) + " entries, got " + count_text(count);
  if (in.max_length && count > *in.max_length)
    return in.symbol + ": allows at most " + count_text(*in.max_length) + " entries, got " + count_text(count);
  return std::nullopt;
}

// These JSON checks test as_json for null first, so text, integer and float values answer false.
bool json_string(const InputValue& value) { return value.as_json() != nullptr && value.as_json()->is_string(); }
bool json_bool(const InputValue& value) { return value.as_json() != nullptr && value.as_json()->is_bool(); }

// Booleans in messages are written as True and False.
std::string display_of_bool(bool b) { return b ? "True" : "False"; }

// Each character of a text as a one-character text item.
std::vector<InputValue> characters_of(std::string_view text) {
  std::vector<InputValue> items;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    // utf8::next advances i past one encoded character, so each item holds a whole multi-byte
    // sequence rather than a single byte; "né" gives two items.
    utf8::next(text, i);
    items.push_back(InputValue::text(std::string(text.substr(start, i - start))));
  }
  return items;
}

std::vector<InputValue> text_items(const std::vector<std::string>& pieces) {
  std::vector<InputValue> items;
  items.reserve(pieces.size());
  for (const std::string& p : pieces) items.push_back(InputValue::text(p));
  return items;
}

// Rows of a matrix or an edge list given as JSON: each element one row.
std::optional<std::vector<std::vector<InputValue>>> rows_of_list(const InputValue& value) {
  auto elements = input_value_list(value);
  if (!elements) return std::nullopt;
  std::vector<std::vector<InputValue>> rows;
  for (const InputValue& element : *elements) {
    // A text element becomes a row of its characters, so the JSON list ["AB", "CD"] reads as the
    // rows A B and C D.
    if (const std::string* t = element.as_text()) {
      rows.push_back(characters_of(*t));
      continue;
    }
    // Any other element must itself be an array or object (whose keys become items); an element
    // that is neither makes the whole value unreadable.
    auto items = input_value_list(element);
    if (!items) return std::nullopt;
    rows.push_back(std::move(*items));
  }
  return rows;
}

// ---- Rules per type --------------------------------------------------------------

CoerceResult coerce_text(const PackInput& in, const InputValue& value) {
  // Length is counted in characters via utf8::count, not in bytes, before the length bounds apply.
  if (const std::string* t = value.as_text()) {
    if (auto refusal = count_refusal(in, utf8::count(*t))) return CoerceResult::refused(std::move(*refusal));
    return CoerceResult::ok(TypedInput::text(*t));
  }
  if (json_string(value)) return CoerceResult::ok(TypedInput::text(value.as_json()->as_string()));
  return CoerceResult::refused(in.symbol + ": expected text, got " + input_value_text(value));
}

CoerceResult coerce_boolean(const PackInput& in, const InputValue& value) {
  // A JSON true or false is taken directly; anything else is judged by its text form, so the
  // integer 1 reads as "1" and gives true.
  if (json_bool(value)) return CoerceResult::ok(TypedInput::boolean(value.as_json()->as_bool()));
  // Trimming and lowercasing make " YES " and "True" both count.
  const std::string word = lowercase(trim_unicode_white_space(input_value_text(value)));
  if (word == "1" || word == "yes" || word == "true") return CoerceResult::ok(TypedInput::boolean(true));
  if (word == "0" || word == "no" || word == "false") return CoerceResult::ok(TypedInput::boolean(false));
  return CoerceResult::refused(in.symbol + ": expected true or false, got " + input_value_repr(value));
}

CoerceResult coerce_choice(const PackInput& in, const InputValue& value) {
  // Matching ignores case and surrounding white space, and returns the declared spelling: "  HIGH
  // " matches a declared "High" and yields "High". With two choices equal up to case, the first
  // declared wins.
  const std::string given = lowercase(trim_unicode_white_space(input_value_text(value)));
  for (const std::string& choice : in.choices)
    if (lowercase(choice) == given) return CoerceResult::ok(TypedInput::text(choice));
  // On no match, the refusal lists every declared choice, comma separated, in declared order.
  std::string listed;
  for (std::size_t i = 0; i < in.choices.size(); ++i) {
    if (i > 0) listed += ", ";
    listed += in.choices[i];
  }
  return CoerceResult::refused(in.symbol + ": one of " + listed + "; got " + input_value_repr(value));
}

// "+12", "-3": an optional sign and ASCII digits, within 64 bits.
std::optional<std::int64_t> signed_i64(std::string_view text) {
  // Only one leading '+' is dropped; a second one is refused here rather than left to read_i64, so
  // "++5" fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') return std::nullopt;
  return number_text::read_i64(text);
}

CoerceResult coerce_integer(const PackInput& in, const InputValue& value) {
  // Built once up front, because three branches below refuse with the same message.
  const std::string not_exact = in.symbol + ": expected a whole number written exactly, got " + input_value_repr(value);
  std::int64_t n = 0;
  const Json* json = value.as_json();
  // A JSON boolean is refused before any numeric reading, so true never becomes 1.
  if (json != nullptr && json->is_bool())
    return CoerceResult::refused(in.symbol + ": expected a whole number, got " + display_of_bool(json->as_bool()));
  // Sources are tried in order: a stored integer, a JSON number whose text reads as a 64-bit whole
  // number, text shaped like a whole number, and last any value input_number can read as a float.
  if (const std::int64_t* i = value.as_integer()) {
    n = *i;
  } else if (std::optional<std::int64_t> whole;
             json != nullptr && json->is_number() && (whole = number_text::read_i64(json->number_text()))) {
    n = *whole;
  } else if (const std::string* t = value.as_text(); t != nullptr && looks_like_whole_number(*t)) {
    // U+2212 becomes '-', and commas and underscores are removed, so "1,000_000" becomes "1000000"
    // and "−42" becomes "-42". A value outside 64 bits is refused as not exact.
    const std::string digits = remove_chars(replace_all(trim_unicode_white_space(*t), kMinusSign, "-"), ",_");
    const auto read = signed_i64(digits);
    if (!read) return CoerceResult::refused(not_exact);
    n = *read;
  } else {
    // This fallback refuses with input_number's own message when the value is not a number at all.
    const TextResult<double> x = input_number(value, in.symbol);
    if (!x) return CoerceResult::refused(x.error());
    // A float such as 2.5 is refused, and so is any whole float whose magnitude exceeds the bound,
    // before the cast to int64.
    if (*x != std::trunc(*x) || std::fabs(*x) > 9007199254740992.0) return CoerceResult::refused(not_exact);
    n = static_cast<std::int64_t>(*x);
  }
  // The bounds are declared as floats, so the comparison uses the integer converted to double. The
  // refusal quotes the bound's own text and shows the value to six significant digits.
  const double as_float = static_cast<double>(n);
  if (in.min && in.min->value > as_float)
    return CoerceResult::refused(in.symbol + ": must be at least " + in.min->text + ", got " +
                                 format_significant(6, as_float));
  if (in.max && as_float > in.max->value)
    return CoerceResult::refused(in.symbol + ": must be at most " + in.max->text + ", got " +
                                 format_significant(6, as_float));
  return CoerceResult::ok(TypedInput::integer(n));
}

// Every item read as a number; the first that is not one refuses them all.
TextResult<std::vector<double>> input_numbers(const std::vector<InputValue>& items, std::string_view name) {
  std::vector<double> numbers;
  numbers.reserve(items.size());
  for (const InputValue& item : items) {
    const TextResult<double> x = input_number(item, name);
    // The error already names the input, since name is passed to input_number as its message
    // prefix.
    if (!x) return TextError{x.error()};
    numbers.push_back(*x);
  }
  return numbers;
}

CoerceResult coerce_vector(const PackInput& in, const InputValue& value) {
  std::vector<InputValue> items;
  // Text is split on commas, semicolons and white space, each piece becoming a text item; any
  // other value must be a JSON array or object.
  if (const std::string* t = value.as_text()) {
    items = text_items(split_list_text(*t));
  } else {
    auto list = input_value_list(value);
    // A value of neither shape is a mismatch, not a refusal, leaving the caller to word the
    // message.
    if (!list) return CoerceResult::mismatch();
    items = std::move(*list);
  }
  // Every item must read as a number before the count bounds are checked, so an unreadable item is
  // reported even when the count is also wrong.
  auto numbers = input_numbers(items, in.symbol);
  if (!numbers) return CoerceResult::refused(numbers.error());
  if (auto refusal = count_refusal(in, numbers->size())) return CoerceResult::refused(std::move(*refusal));
  return CoerceResult::ok(TypedInput::vector(std::move(*numbers)));
}

// Row texts of a matrix written as text: "[[1, 2], [3, 4]]" or "1 2; 3 4".
std::vector<std::string> matrix_row_texts(std::string_view text) {
  std::string_view t = trim_unicode_white_space(text);
  std::vector<std::string> rows;
  auto keep = [&rows](std::string_view row) {
    if (!is_blank_text(row)) rows.emplace_back(row);
  };
  // In the bracketed form, all leading and trailing brackets are stripped, so "[[1, 2], [3, 4]]"
  // becomes "1, 2], [3, 4", and the loop below cuts at the inner boundaries.
  if (t.substr(0, 2) == "[[") {
    while (!t.empty() && (t.front() == '[' || t.front() == ']')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == '[' || t.back() == ']')) t.remove_suffix(1);
    // Cut at every "]" followed by blanks, an optional ",", blanks and "[".
    auto skip_blanks = [&t](std::size_t j) {
      // Advances j over whole Unicode white-space characters, stopping at the first other
      // character or at the end.
      while (j < t.size()) {
        std::size_t k = j;
        if (!is_unicode_white_space(utf8::next(t, k))) break;
        j = k;
      }
      return j;
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] != ']') continue;
      std::size_t j = skip_blanks(i + 1);
      if (j < t.size() && t[j] == ',') j = skip_blanks(j + 1);
      // At a row boundary, the text before the "]" is kept as a row and scanning resumes after the
      // "["; a "]" not followed by "[" stays in the row text.
      if (j < t.size() && t[j] == '[') {
        keep(t.substr(start, i - start));
        start = j + 1;
        i = j;
      }
    }
    // The text after the last cut is the final row; blank rows are never kept.
    keep(t.substr(start));
    return rows;
  }
  // Without a leading "[[", rows are separated by ";": "1 2; 3 4" gives "1 2" and " 3 4", and the
  // empty row after a trailing ";" is dropped.
  std::size_t start = 0;
  while (true) {
    const std::size_t semi = t.find(';', start);
    keep(t.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return rows;
}

CoerceResult coerce_matrix(const PackInput& in, const InputValue& value) {
  std::vector<std::vector<InputValue>> rows;
  if (const std::string* t = value.as_text()) {
    // Each row text is split like a vector, so "1 2; 3 4" gives the rows 1 2 and 3 4.
    for (const std::string& row : matrix_row_texts(*t)) rows.push_back(text_items(split_list_text(row)));
  } else {
    auto list_rows = rows_of_list(value);
    if (!list_rows) return CoerceResult::mismatch();
    rows = std::move(*list_rows);
  }
  TypedInput::Matrix matrix;
  matrix.reserve(rows.size());
  for (const auto& row : rows) {
    auto numbers = input_numbers(row, in.symbol);
    if (!numbers) return CoerceResult::refused(numbers.error());
    matrix.push_back(std::move(*numbers));
  }
  // A matrix with no rows, or with an empty first row, counts as not rectangular; every row must
  // match the first row's length, so [[1, 2], [3]] is refused.
  bool rectangular = !matrix.empty() && !matrix.front().empty();
  for (const auto& row : matrix)
    if (row.size() != matrix.front().size()) rectangular = false;
  if (!rectangular) return CoerceResult::refused(in.symbol + ": expected a rectangular matrix (rows of equal length)");
  return CoerceResult::ok(TypedInput::matrix(std::move(matrix)));
}

// The two written forms of one edge; "–" is U+2013, "−" U+2212.
constexpr std::string_view kEdgeSeparators = "[;,]\\s*";
// Both forms capture the two node names in groups 1 and 2 and an optional numeric weight in group
// 3. The dash form keeps hyphens and en dashes out of names, so "A-B" splits at the dash. The
// weight may start with '+', '-' or U+2212 and may carry an exponent.
constexpr std::string_view kDashEdge =
    "\\s*([^\\s\\-\xE2\x80\x93]+)\\s*[-\xE2\x80\x93]\\s*([^\\s\\-\xE2\x80\x93]+)"
    "(?:\\s+([-+\xE2\x88\x92]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
// The blank form takes any two runs without white space, so "A B 4" reads as A, B and 4.
constexpr std::string_view kBlankEdge =
    "\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+\xE2\x88\x92]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";

// Rows of an edge list written as text; the refusal when a piece reads as
// neither form; a mismatch when the pattern machinery itself fails.
std::variant<std::vector<std::vector<InputValue>>, CoerceResult> edge_rows_of_text(const PackInput& in,
                                                                                   std::string_view text) {
  // Patterns are compiled on each call; a failure to compile or run them is reported as a
  // mismatch, not a refusal.
  auto separators = regex_prepare(kEdgeSeparators, 0);
  auto dash = regex_prepare(kDashEdge, 0);
  auto blank = regex_prepare(kBlankEdge, 0);
  if (!separators.ok() || !dash.ok() || !blank.ok()) return CoerceResult::mismatch();
  // Pieces are cut at each ";" or "," plus any following white space, so "A-B 4, B-C 2" gives two
  // pieces.
  auto pieces = regex_split_pieces(*separators.value(), trim_unicode_white_space(text), 0);
  if (!pieces.ok()) return CoerceResult::mismatch();

  std::vector<std::vector<InputValue>> rows;
  for (const std::optional<std::string>& piece : pieces.value()) {
    // Empty pieces, such as one after a trailing comma, are skipped rather than refused.
    if (!piece || is_blank_text(*piece)) continue;
    std::optional<RegexSpans> spans;
    // The dash form is tried first; the blank form is tried only when the dash form does not match
    // the whole piece.
    for (const PatternRef* form : {&dash.value(), &blank.value()}) {
      auto found = regex_exec(**form, ReMode::Fullmatch, *piece, 0);
      if (!found.ok()) return CoerceResult::mismatch();
      spans = std::move(found.value());
      if (spans) break;
    }
    if (!spans)
      return CoerceResult::refused(in.symbol + ": cannot read the edge " +
                                   str_repr(trim_unicode_white_space(*piece)) +
                                   "; write 'A-B 4' or 'A B 4'");
    std::vector<InputValue> row;
    // Only groups that took part are kept, so a row has two items without a weight and three with
    // one: "A-B 4" gives A, B and "4".
    for (std::size_t g = 1; g <= 3 && g < spans->size(); ++g)
      if ((*spans)[g].participated) row.push_back(InputValue::text(std::string(sub_group_text(*piece, *spans, g))));
    rows.push_back(std::move(row));
  }
  return rows;
}

CoerceResult coerce_edges(const PackInput& in, const InputValue& value) {
  std::vector<std::vector<InputValue>> rows;
  if (const std::string* t = value.as_text()) {
    auto read = edge_rows_of_text(in, *t);
    if (auto* refusal = std::get_if<CoerceResult>(&read)) return std::move(*refusal);
    rows = std::move(std::get<0>(read));
  } else {
    auto list_rows = rows_of_list(value);
    if (!list_rows) return CoerceResult::mismatch();
    rows = std::move(*list_rows);
  }
  TypedInput::Edges edges;
  std::size_t weighted = 0;
  for (const auto& row : rows) {
    // JSON rows of any other length are refused here; text rows always have two or three items.
    if (row.size() != 2 && row.size() != 3)
      return CoerceResult::refused(in.symbol + ": each edge is (u, v) or (u, v, weight); got " + input_list_repr(row));
    Edge edge;
    // Node names are the trimmed text forms of the items, so a JSON number 1 becomes the node "1".
    edge.from = std::string(trim_unicode_white_space(input_value_text(row[0])));
    edge.to = std::string(trim_unicode_white_space(input_value_text(row[1])));
    if (edge.from.empty() || edge.to.empty())
      return CoerceResult::refused(in.symbol + ": an edge needs two node names; got " + input_list_repr(row));
    if (row.size() == 3) {
      const TextResult<double> w = input_number(row[2], in.symbol);
      if (!w) return CoerceResult::refused(w.error());
      edge.weight = *w;
      ++weighted;
    }
    edges.push_back(std::move(edge));
  }
  // Weights must be all or nothing: with three edges of which one has a weight, weighted is 1 and
  // the whole list is refused.
  if (weighted != 0 && weighted != edges.size())
    return CoerceResult::refused(in.symbol + ": give a weight for every edge or for none");
  // The entry bounds count edges, and are checked only after every edge has been read.
  if (auto refusal = count_refusal(in, edges.size())) return CoerceResult::refused(std::move(*refusal));
  return CoerceResult::ok(TypedInput::edges(std::move(edges)));
}

}  // namespace

// Dispatches on the declared type string. A type outside these seven, "number" included, is
// refused with the type quoted rather than reported as a mismatch.
CoerceResult coerce_input(const PackInput& declared, const InputValue& value) {
  const std::string& type = declared.type;
  if (type == "text") return coerce_text(declared, value);
  if (type == "edges") return coerce_edges(declared, value);
  if (type == "vector") return coerce_vector(declared, value);
  if (type == "matrix") return coerce_matrix(declared, value);
  if (type == "choice") return coerce_choice(declared, value);
  if (type == "integer") return coerce_integer(declared, value);
  if (type == "boolean") return coerce_boolean(declared, value);
  return CoerceResult::refused(declared.symbol + ": unknown input type " + str_repr(type));
}

// Non-JSON values and JSON scalars give no list. An array gives its elements converted by
// json_to_input_value. An object gives its member names as text items, in the order members()
// yields them, and ignores the member values.
std::optional<std::vector<InputValue>> input_value_list(const InputValue& value) {
  const Json* json = value.as_json();
  if (json == nullptr) return std::nullopt;
  std::vector<InputValue> items;
  if (json->is_array()) {
    items.reserve(json->items().size());
    for (const Json& element : json->items()) items.push_back(json_to_input_value(element));
    return items;
  }
  if (json->is_object()) {
    items.reserve(json->members().size());
    for (const auto& member : json->members()) items.push_back(InputValue::text(member.first));
    return items;
  }
  return std::nullopt;
}

// The name becomes the prefix of every error message.
TextResult<double> input_number(const InputValue& value, std::string_view name) {
  const std::string prefix = std::string(name) + ": ";
  double x = 0.0;
  if (const std::int64_t* i = value.as_integer()) {
    x = static_cast<double>(*i);
  } else if (const double* f = value.as_float()) {
    x = *f;
  } else if (const std::string* t = value.as_text(); t != nullptr || json_string(value)) {
    const std::string& text = t != nullptr ? *t : value.as_json()->as_string();
    const std::optional<double> read = parse_float_text(remove_chars(replace_all(text, kMinusSign, "-"), ","));
    if (!read) return TextError{prefix + input_value_repr(value) + " is not a number"};
    x = *read;
  } else {
    // Only JSON values remain here. A JSON number is read from its exact text by parse_decimal;
    // booleans, null, arrays and objects are refused.
    const Json& json = *value.as_json();
    if (json.is_bool()) return TextError{prefix + "expected a number, got " + display_of_bool(json.as_bool())};
    if (json.is_number()) {
      const std::optional<double> read = parse_decimal(json.number_text());
      if (!read || !std::isfinite(*read)) return TextError{prefix + values_text(json) + " is not a number"};
      return *read;
    }
    return TextError{prefix + values_text(json) + " is not a number"};
  }
  // Integer, float and text results are checked for finiteness here, so text that parses to
  // infinity is refused.
  if (!std::isfinite(x)) return TextError{prefix + input_value_repr(value) + " is not a finite number"};
  return x;
}

// One pair of outer brackets is removed, then pieces are cut at commas, semicolons and any Unicode
// white space, and empty pieces are dropped: "[1, 2;3]" gives "1", "2" and "3".
std::vector<std::string> split_list_text(std::string_view text) {
  std::string_view t = trim_unicode_white_space(text);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  std::vector<std::string> pieces;
  std::string current;
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t start = i;
    const char32_t c = utf8::next(t, i);
    if (c == ',' || c == ';' || is_unicode_white_space(c)) {
      if (!current.empty()) pieces.push_back(std::move(current));
      current.clear();
    } else {
      current.append(t.substr(start, i - start));
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

// Accepts one optional sign (ASCII '+', '-' or U+2212), then a digit, then only digits, commas and
// underscores: "-1,000" and "12_5" pass, while "1.0", ",5" and "1e3" do not. Separators may stand
// anywhere after the first digit.
bool looks_like_whole_number(std::string_view text) {
  std::string_view t = trim_unicode_white_space(text);
  if (t.substr(0, kMinusSign.size()) == kMinusSign) {
    t.remove_prefix(kMinusSign.size());
  } else if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    t.remove_prefix(1);
  }
  if (t.empty() || t.front() < '0' || t.front() > '9') return false;
  for (const char c : t)
    if (!((c >= '0' && c <= '9') || c == ',' || c == '_')) return false;
  return true;
}

// Text is returned as it is; integers, floats and JSON values are rendered by the runtime's
// formatters.
std::string input_value_text(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text: return *value.as_text();
    case InputValue::Kind::Integer: return i64_to_text(*value.as_integer());
    case InputValue::Kind::Float: return float_repr(*value.as_float());
    case InputValue::Kind::Json: break;
  }
  return values_text(*value.as_json());
}

// Only text is quoted via str_repr, so messages can tell the text "5" from the number 5.
std::string input_value_repr(const InputValue& value) {
  if (const std::string* t = value.as_text()) return str_repr(*t);
  return input_value_text(value);
}

// Items are joined with ", " inside square brackets, each in its input_value_repr form.
std::string input_list_repr(const std::vector<InputValue>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += input_value_repr(items[i]);
  }
  return out + "]";
}

}  // namespace qo
