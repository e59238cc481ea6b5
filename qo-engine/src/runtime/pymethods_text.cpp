// Text methods of Str receivers. Positions, widths and counts are characters;
// case mapping and White_Space come from ICU.
#include "pymethods_internal.h"
#include "qo/runtime/utf8.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace qo::methods {

namespace {

enum class Case { Upper, Lower };

// Full Unicode case mapping of the root locale (so no Turkish dotless i on a
// Turkish machine); lower case includes the final sigma. Ill-formed bytes
// pass through unchanged.
PyRes<std::string> map_case(std::string_view text, Case which) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return unsupported_error("string result is too long");
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode err = U_ZERO_ERROR;
  icu::StringPiece src(text.data(), static_cast<std::int32_t>(text.size()));
  if (which == Case::Upper)
    icu::CaseMap::utf8ToUpper("", 0, src, sink, nullptr, err);
  else
    icu::CaseMap::utf8ToLower("", 0, src, sink, nullptr, err);
  if (U_FAILURE(err)) return other_error(std::string("case mapping failed: ") + u_errorName(err));
  return out;
}

PyResult mapped(std::string_view text, Case which) {
  PY_TRY(std::string out, map_case(text, which));
  return py_new_str(out);
}

// Substring search in time linear in the text: short needles use the
// library's search, longer ones Knuth-Morris-Pratt, so that a long needle of
// repeated characters cannot make a search quadratic.
class Finder {
 public:
  explicit Finder(std::string_view needle) : needle_(needle) {
    if (needle.size() <= kShort) return;
    fail_.assign(needle.size(), 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
      while (k > 0 && needle[i] != needle[k]) k = fail_[k - 1];
      if (needle[i] == needle[k]) ++k;
      fail_[i] = k;
    }
  }
  // First occurrence at or after byte `from`; npos when none.
  std::size_t find(std::string_view hay, std::size_t from) const {
    if (needle_.size() <= kShort) return hay.find(needle_, from);
    const std::size_t m = needle_.size();
    for (std::size_t i = from, k = 0; i < hay.size(); ++i) {
      while (k > 0 && hay[i] != needle_[k]) k = fail_[k - 1];
      if (hay[i] == needle_[k]) ++k;
      if (k == m) return i + 1 - m;
    }
    return std::string_view::npos;
  }

 private:
  static constexpr std::size_t kShort = 16;
  std::string_view needle_;
  std::vector<std::size_t> fail_;
};

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

// Byte offset of character k (the text's end when k >= its length).
std::size_t byte_of_char(std::string_view t, std::size_t k) {
  std::size_t i = 0;
  for (; i < t.size() && k > 0; --k) i += str_next_char(t, i);
  return i;
}

// title_word: first character by the full upper-case mapping, the rest in
// lower case. The rest is lowered together with the first character so that
// a final sigma sees its preceding letter; the first character's own lower
// form has no context and is dropped from the front.
PyRes<std::string> title_word(std::string_view piece) {
  if (piece.empty()) return std::string();
  std::size_t n0 = str_next_char(piece, 0);
  PY_TRY(std::string first, map_case(piece.substr(0, n0), Case::Upper));
  PY_TRY(std::string lowered, map_case(piece, Case::Lower));
  PY_TRY(std::string first_lower, map_case(piece.substr(0, n0), Case::Lower));
  if (lowered.compare(0, first_lower.size(), first_lower) == 0) {
    first += std::string_view(lowered).substr(first_lower.size());
  } else {
    PY_TRY(std::string rest, map_case(piece.substr(n0), Case::Lower));
    first += rest;
  }
  return first;
}

PyResult title(std::string_view t) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    std::size_t sp = t.find(' ', start);
    PY_TRY(std::string word,
           title_word(t.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start)));
    out += word;
    if (sp == std::string_view::npos) break;
    out += ' ';
    start = sp + 1;
  }
  return py_new_str(out);
}

// The text without its leading and trailing characters that `drop` accepts.
// A trailing character counts only when it decodes from its lead byte to
// exactly the end, so malformed bytes at the end are kept.
template <class Pred>
std::string_view strip_where(std::string_view t, Pred drop) {
  std::size_t b = 0, e = t.size();
  while (b < e) {
    std::size_t i = b;
    if (!drop(utf8::next(t, i))) break;
    b = i;
  }
  while (e > b) {
    std::size_t k = e - 1;
    while (k > b && (static_cast<unsigned char>(t[k]) & 0xC0) == 0x80) --k;
    std::size_t i = k;
    if (!drop(utf8::next(t, i)) || i != e) break;
    e = k;
  }
  return t.substr(b, e - b);
}

PyResult strip(std::string_view t, std::span<const PyValue> args) {
  if (args.empty()) return py_new_str(strip_where(t, is_white_space));
  PY_TRY(std::string chars, method_arg_text(args, 0));
  std::vector<char32_t> set;
  for (std::size_t i = 0; i < chars.size();) set.push_back(utf8::next(chars, i));
  std::sort(set.begin(), set.end());
  return py_new_str(strip_where(t, [&](char32_t c) { return std::binary_search(set.begin(), set.end(), c); }));
}

PyResult split(std::string_view t, std::span<const PyValue> args) {
  std::vector<PyValue> pieces;
  if (args.empty()) {
    std::size_t i = 0;
    while (i < t.size()) {
      std::size_t j = i;
      char32_t c = utf8::next(t, j);
      if (is_white_space(c)) {
        i = j;
        continue;
      }
      std::size_t start = i;
      i = j;
      while (i < t.size()) {
        j = i;
        if (is_white_space(utf8::next(t, j))) break;
        i = j;
      }
      pieces.push_back(py_new_str(t.substr(start, i - start)));
    }
    return py_new_list(std::move(pieces));
  }
  PY_TRY(std::string sep, method_arg_text(args, 0));
  if (sep.empty()) {
    // An empty separator matches at every character boundary.
    pieces.push_back(py_new_str(""));
    for (std::size_t i = 0; i < t.size();) {
      std::size_t n = str_next_char(t, i);
      pieces.push_back(py_new_str(t.substr(i, n)));
      i += n;
    }
    pieces.push_back(py_new_str(""));
    return py_new_list(std::move(pieces));
  }
  Finder finder(sep);
  std::size_t start = 0;
  while (true) {
    std::size_t at = finder.find(t, start);
    if (at == std::string_view::npos) break;
    pieces.push_back(py_new_str(t.substr(start, at - start)));
    start = at + sep.size();
  }
  pieces.push_back(py_new_str(t.substr(start)));
  return py_new_list(std::move(pieces));
}

enum class Search { Find, Index, Count };

PyResult search(std::string_view t, std::span<const PyValue> args, Search mode) {
  PY_TRY(std::string sub, method_arg_text(args, 0));
  std::size_t s = 0;
  bool window = true;
  if (args.size() >= 2 && !args[1].is_none()) {
    PY_TRY(std::int64_t d, py_to_i64(args[1]));
    std::size_t n = str_char_count(t);
    if (d >= 0) {
      s = static_cast<std::uint64_t>(d) > n ? n + 1 : static_cast<std::size_t>(d);
    } else {
      // max(n + d, 0) without overflow for d near INT64_MIN.
      std::uint64_t back = static_cast<std::uint64_t>(-(d + 1)) + 1;
      s = back >= n ? 0 : n - static_cast<std::size_t>(back);
    }
    window = s <= n;
  }
  if (!window) {
    if (mode == Search::Index) return value_error("substring not found");
    return py_int(mode == Search::Find ? -1 : 0);
  }
  std::size_t from = byte_of_char(t, s);
  std::string_view w = t.substr(from);
  Finder finder(sub);
  if (mode == Search::Count) {
    if (sub.empty()) return py_int(static_cast<std::int64_t>(str_char_count(w) + 1));
    std::int64_t k = 0;
    for (std::size_t at = finder.find(w, 0); at != std::string_view::npos; at = finder.find(w, at + sub.size())) ++k;
    return py_int(k);
  }
  std::size_t at = finder.find(w, 0);
  if (at == std::string_view::npos) {
    if (mode == Search::Index) return value_error("substring not found");
    return py_int(-1);
  }
  return py_int(static_cast<std::int64_t>(str_char_count(w.substr(0, at)) + s));
}

PyError too_long() { return unsupported_error("string result is too long"); }

PyResult join(std::string_view t, std::span<const PyValue> args) {
  if (args.empty()) return type_error("join");
  PY_TRY(std::vector<PyValue> items, py_iter_list(args[0]));
  std::size_t total = 0;
  for (const auto& it : items)
    if (!it.is_str()) return type_error("a str is required");
  for (const auto& it : items) {
    total += it.as_str().size();
    if (total > kMaxMethodTextBytes) return too_long();
  }
  if (!items.empty()) {
    std::size_t gaps = items.size() - 1;
    if (!t.empty() && gaps > (kMaxMethodTextBytes - total) / t.size()) return too_long();
    total += gaps * t.size();
  }
  std::string out;
  out.reserve(total);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += t;
    out += items[i].as_str();
  }
  return py_new_str(out);
}

// Pad characters to add so that t reaches width; 0 when it already does.
std::uint64_t pad_for(std::int64_t width, std::size_t n) {
  if (width <= 0 || static_cast<std::uint64_t>(width) <= n) return 0;
  return static_cast<std::uint64_t>(width) - n;
}

bool padded_fits(std::size_t text_bytes, std::uint64_t pad, std::size_t fill_bytes) {
  return pad <= (kMaxMethodTextBytes - std::min(text_bytes, kMaxMethodTextBytes)) / fill_bytes;
}

PyResult zfill(std::string_view t, std::span<const PyValue> args) {
  if (args.empty()) return type_error("zfill");
  PY_TRY(std::int64_t width, py_to_i64(args[0]));
  std::uint64_t pad = pad_for(width, str_char_count(t));
  if (pad == 0) return py_new_str(t);
  if (!padded_fits(t.size(), pad, 1)) return too_long();
  std::string out;
  out.reserve(t.size() + pad);
  std::string_view rest = t;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    out += t[0];
    rest = t.substr(1);
  }
  out.append(pad, '0');
  out += rest;
  return py_new_str(out);
}

PyResult justify(std::string_view t, std::span<const PyValue> args, bool left) {
  if (args.empty()) return type_error("width");
  PY_TRY(std::int64_t width, py_to_i64(args[0]));
  std::string fill = " ";
  if (args.size() >= 2) {
    PY_TRY(std::string f, method_arg_text(args, 1));
    if (!f.empty()) fill = f.substr(0, str_next_char(f, 0));
  }
  std::uint64_t pad = pad_for(width, str_char_count(t));
  if (pad == 0) return py_new_str(t);
  if (!padded_fits(t.size(), pad, fill.size())) return too_long();
  std::string out;
  out.reserve(t.size() + pad * fill.size());
  if (left) out += t;
  for (std::uint64_t i = 0; i < pad; ++i) out += fill;
  if (!left) out += t;
  return py_new_str(out);
}

}  // namespace

PyResult str_method(const PyValue& s, std::string_view name, std::span<const PyValue> args) {
  std::string_view t = s.as_str();
  switch (name.size()) {
    case 4:
      if (name == "find") return search(t, args, Search::Find);
      if (name == "join") return join(t, args);
      break;
    case 5:
      if (name == "upper") return mapped(t, Case::Upper);
      if (name == "lower") return mapped(t, Case::Lower);
      if (name == "title") return title(t);
      if (name == "strip") return strip(t, args);
      if (name == "split") return split(t, args);
      if (name == "index") return search(t, args, Search::Index);
      if (name == "count") return search(t, args, Search::Count);
      if (name == "zfill") return zfill(t, args);
      if (name == "ljust") return justify(t, args, true);
      if (name == "rjust") return justify(t, args, false);
      break;
    default: break;
  }
  return unsupported_error("str." + std::string(name));
}

}  // namespace qo::methods
