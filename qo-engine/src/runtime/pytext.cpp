// str() and repr() of runtime values.
#include "qo/runtime/floattext.h"
#include "qo/runtime/num.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pysym.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qo {

namespace {

// Concatenation of text parts in one buffer.
template <class... A>
std::string cat(const A&... parts) {
  std::string out;
  // The fold adds the view sizes of all parts, so a single reservation covers the result.
  out.reserve((std::string_view(parts).size() + ... + 0));
  (out.append(std::string_view(parts)), ...);
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view open, std::string_view close) {
  std::size_t n = open.size() + close.size();
  // Each part reserves two extra bytes for ", ", which overestimates by one separator.
  for (const auto& p : parts) n += p.size() + 2;
  std::string out;
  out.reserve(n);
  out += open;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ", ";
    out += parts[i];
  }
  out += close;
  return out;
}

// Containers being written on this thread: a container met again inside
// itself prints as "[...]" or "{...}" instead of recursing forever.
thread_local std::vector<const PyObj*> repr_stack;

// The constructor records the object only when it is not already being written, and entered tells
// the caller which case it was. The destructor pops only what it pushed, so nested guards unwind
// in order.
struct ReprGuard {
  bool entered = false;
  explicit ReprGuard(const PyObj* o) {
    if (std::find(repr_stack.begin(), repr_stack.end(), o) != repr_stack.end()) return;
    repr_stack.push_back(o);
    entered = true;
  }
  ~ReprGuard() {
    if (entered) repr_stack.pop_back();
  }
};

// Characters (code points) in the first `bytes` bytes of s.
std::int64_t char_count(std::string_view s, std::int64_t bytes) {
  std::int64_t n = 0;
  // Code points are counted by stepping through str_next_char until the byte offset reaches bytes.
  // A character that straddles the limit counts as one.
  for (std::size_t i = 0; i < static_cast<std::size_t>(bytes) && i < s.size();) {
    i += str_next_char(s, i);
    ++n;
  }
  return n;
}

}  // namespace

std::string i64_to_text(std::int64_t n) { return std::to_string(n); }

void fmt_bigint(std::string& out, const mpz_class& n) {
  std::size_t at = out.size();
  out.resize(at + mpz_sizeinbase(n.get_mpz_t(), 10) + 2);
  mpz_get_str(out.data() + at, 10, n.get_mpz_t());
  out.resize(at + std::char_traits<char>::length(out.data() + at));
}

PyRes<std::string> int_text_limited(const mpz_class& n) {
  std::uint64_t bits = bit_length(n);
  // The bit length screens the value before formatting. Values at or above this bound fail without
  // being formatted, values of at most 14284 bits are accepted outright, and those in between are
  // judged by their digit count without the sign.
  if (bits < 14289) {
    std::string out;
    fmt_bigint(out, n);
    std::size_t digits = out.size() - (sgn(n) < 0 ? 1 : 0);
    if (bits <= 14284 || digits <= kMaxIntStrDigits) return out;
  }
  return value_error("Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() "
                     "to increase the limit");
}

std::string float_repr(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
  // The shortest digits, laid out on the stack in one of Python's forms, then
  // made a string once.
  const DigitRun run = shortest_digit_run(x);
  // The layout below reads exponent as the decimal power of the first digit: 1234.5 gives digits
  // "12345" with exponent 3.
  const char* d = run.digits;
  const int n = run.count, e = run.exponent;

  char out[48];
  char* o = out;
  auto put = [&o](const char* from, int count) {
    for (int i = 0; i < count; ++i) *o++ = from[i];
  };
  auto zeros = [&o](int count) {
    for (int i = 0; i < count; ++i) *o++ = '0';
  };
  if (x < 0) *o++ = '-';
  // Scientific form is used when the exponent is below -4 or at least 16. For example, 1e16 gives
  // "1e+16" and 0.00001 gives "1e-05", the exponent padded to two digits.
  if (e < -4 || e >= 16) {
    *o++ = d[0];
    if (n > 1) {
      *o++ = '.';
      put(d + 1, n - 1);
    }
    *o++ = 'e';
    *o++ = e < 0 ? '-' : '+';
    const int a = e < 0 ? -e : e;
    if (a < 10) *o++ = '0';
    o = std::to_chars(o, out + sizeof out, a).ptr;
  } else if (e < 0) {
    put("0.", 2);
    zeros(-e - 1);
    put(d, n);
  } else if (e + 1 < n) {
    put(d, e + 1);
    *o++ = '.';
    put(d + e + 1, n - e - 1);
  } else {
    put(d, n);
    zeros(e + 1 - n);
    put(".0", 2);
  }
  return std::string(out, o);
}

std::string str_repr(std::string_view s) {
  bool has_single = s.find('\'') != std::string_view::npos;
  bool has_double = s.find('"') != std::string_view::npos;
  // Double quotes are used only when the text has a single quote and no double quote. Whichever
  // quote is chosen is escaped inside.
  char q = has_single && !has_double ? '"' : '\'';
  std::string out;
  out.reserve(s.size() + 2);
  out += q;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c == static_cast<unsigned char>(q)) {
          out += '\\';
          out += ch;
        } else if (c < 0x20 || c == 0x7f) {
          static const char hex[] = "0123456789abcdef";
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += q;
  return out;
}

std::string complex_part_text(double x) {
  std::string t = float_repr(x);
  // Drops a trailing ".0", so 2.0 gives "2" and -0.0 gives "-0". Scientific and non-finite texts
  // are kept whole.
  if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
  return t;
}

std::vector<std::string> repr_each(std::span<const PyValue> items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& v : items) out.push_back(py_repr(v));
  return out;
}

std::string py_repr(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::None: return "None";
    case PyKind::Bool: return v.as_bool() ? "True" : "False";
    case PyKind::Int: return i64_to_text(v.as_int());
    case PyKind::BigInt: {
      auto t = int_text_limited(v.as_bigint());
      if (t.ok()) return std::move(t).value();
      // An integer past the conversion limit is shown by its bit count rather than raising the
      // error.
      return cat("<int of ", std::to_string(bit_length(v.as_bigint())), " bits>");
    }
    case PyKind::Float: return float_repr(v.as_float());
    case PyKind::Complex: {
      double re = v.real(), im = v.imag();
      std::string it = complex_part_text(im);
      // Only a real part of +0.0 prints the bare imaginary form, such as "2j". A real part of -0.0
      // keeps the parenthesized form.
      if (re == 0.0 && !std::signbit(re)) return it + "j";
      // A plus sign is added unless the imaginary text already starts with '-': 1 and 2 give
      // "(1+2j)".
      if (it[0] != '-') it.insert(it.begin(), '+');
      return cat("(", complex_part_text(re), it, "j)");
    }
    case PyKind::Fraction: {
      std::string out = "Fraction(";
      fmt_bigint(out, v.as_fraction().get_num());
      out += ", ";
      fmt_bigint(out, v.as_fraction().get_den());
      out += ")";
      return out;
    }
    case PyKind::Str: return str_repr(v.as_str());
    case PyKind::List: {
      auto& o = list_obj(v);
      ReprGuard g(&o);
      // The list is already being written further up this thread, so the nested occurrence prints
      // as an ellipsis.
      if (!g.entered) return "[...]";
      ReadAccess r(o.borrow);
      return join(repr_each(o.items), "[", "]");
    }
    case PyKind::Tuple: {
      auto& items = tuple_obj(v).items;
      // A one-element tuple needs its trailing comma, as in "(1,)".
      if (items.size() == 1) return cat("(", py_repr(items[0]), ",)");
      return join(repr_each(items), "(", ")");
    }
    case PyKind::Dict: {
      auto& o = dict_obj(v);
      ReprGuard g(&o);
      if (!g.entered) return "{...}";
      ReadAccess r(o.borrow);
      std::vector<std::string> parts;
      parts.reserve(o.items.size());
      for (const auto& [k, x] : o.items) parts.push_back(cat(py_repr(k), ": ", py_repr(x)));
      return join(parts, "{", "}");
    }
    case PyKind::Set: {
      // A set is stored in a list object. An empty one prints as "set()" because "{}" would read
      // as a dict.
      auto& o = list_obj(v);
      ReprGuard g(&o);
      if (!g.entered) return "{...}";
      ReadAccess r(o.borrow);
      if (o.items.empty()) return "set()";
      return join(repr_each(o.items), "{", "}");
    }
    case PyKind::Function: return "<function>";
    case PyKind::Pattern: return cat("re.compile(", str_repr(v.payload<PyPatternObj>().source), ")");
    case PyKind::Match: {
      const auto& m = v.payload<PyMatchObj>();
      std::string_view text = m.text.as_str();
      // Only the whole-match span is shown; when no span exists, (0, 0) is used. Both ends are
      // clamped into the text.
      auto [s, e] = m.spans.empty() ? std::pair<std::int64_t, std::int64_t>{0, 0} : m.spans[0];
      auto limit = static_cast<std::int64_t>(text.size());
      s = std::clamp<std::int64_t>(s, 0, limit);
      e = std::clamp<std::int64_t>(e, s, limit);
      // Byte offsets become code point offsets. For "héllo" with span (3, 6), 'h' and the two-byte
      // 'é' give 2, and "llo" adds 3, for (2, 5).
      std::int64_t cs = char_count(text, s);
      std::int64_t ce = cs + char_count(text.substr(static_cast<std::size_t>(s)), e - s);
      return cat("<re.Match object; span=(", std::to_string(cs), ", ", std::to_string(ce), "), match=",
                 str_repr(text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s))), ">");
    }
    case PyKind::Expr: return sym_to_text(expr_of(v));
    case PyKind::Poly: {
      const Poly& p = poly_of(v);
      return cat("Poly(", sym_to_text(poly_to_sym(p)), ", ", p.name.as_str(), ", domain='QQ')");
    }
    // The mpf goes through a double, so digits beyond double precision are not shown.
    case PyKind::Mpf: return cat("mpf('", float_repr(mpf_to_f64(v.payload<PyMpfObj>())), "')");
  }
  return "?";
}

// Strings print raw, and fractions print as n/d, or as n alone when the denominator is 1. Every
// other kind uses its repr.
std::string py_str(const PyValue& v) {
  if (v.is_str()) return std::string(v.as_str());
  if (v.is_fraction()) {
    const mpq_class& q = v.as_fraction();
    std::string out;
    fmt_bigint(out, q.get_num());
    if (q.get_den() != 1) {
      out += '/';
      fmt_bigint(out, q.get_den());
    }
    return out;
  }
  return py_repr(v);
}

}  // namespace qo
