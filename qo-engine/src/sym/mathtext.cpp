// Math text typed by a person (2x^2 + 3sin(x), e^(-t), sin²(x)) read into an
// expression: fixed rewrites, then the expression tokenizer and parser, a
// weight limit, and a conversion through the canonical constructors.
#include "qo/runtime/num.h"
#include "qo/runtime/pyfrac.h"
#include "qo/runtime/pyre.h"
#include "qo/sym/mathtext.h"

#include "qo/runtime/utf8.h"

#include <unicode/uchar.h>

#include <array>
#include <cmath>

namespace qo {

namespace {

// Length limit in code points of the untrimmed input.
constexpr std::size_t kMaxChars = 300;
// Number of function-power rewrites performed on one text.
constexpr int kMaxFunctionPowers = 4;
// Limit on the parse tree's node_weight, checked before conversion.
constexpr std::uint64_t kMaxWeight = 160;
// Limit on the absolute value of a constant exponent.
constexpr double kMaxExponent = 64.0;

struct MathFunction {
  std::string_view name;
  std::optional<SymFunc> kind;  // none: the square root
};

// Longer names first (ties in table order): the order of the function-power
// pattern's alternatives.
constexpr std::array<MathFunction, 19> kMathFunctions = {{
    {"arcsin", SymFunc::Asin}, {"arccos", SymFunc::Acos}, {"arctan", SymFunc::Atan}, {"sinh", SymFunc::Sinh},
    {"cosh", SymFunc::Cosh},   {"tanh", SymFunc::Tanh},   {"asin", SymFunc::Asin},   {"acos", SymFunc::Acos},
    {"atan", SymFunc::Atan},   {"sqrt", std::nullopt},    {"sin", SymFunc::Sin},     {"cos", SymFunc::Cos},
    {"tan", SymFunc::Tan},     {"sec", SymFunc::Sec},     {"csc", SymFunc::Csc},     {"cot", SymFunc::Cot},
    {"exp", SymFunc::Exp},     {"log", SymFunc::Log},     {"ln", SymFunc::Log},
}};

// Exact, case-sensitive lookup. Alias names share a kind, as "ln" does with "log".
const MathFunction* math_function(std::string_view name) {
  for (const auto& f : kMathFunctions)
    if (f.name.size() == name.size() && f.name == name) return &f;
  return nullptr;
}

// 'e' counts as a variable letter, so "ex" splits into e*x, and e later becomes Euler's constant
// rather than a symbol.
bool is_variable_letter(char c) { return c == 'x' || c == 'y' || c == 'z' || c == 't' || c == 'e'; }

PatternRef fixed_pattern(std::string_view pattern) {
  auto p = regex_prepare(pattern, 0);
  // The patterns are constants of this file, so a failure to compile one is fatal rather than a
  // user error.
  if (!p.ok()) py_fatal("a fixed pattern");
  return p.value();
}

// Every match replaced; on any engine failure the text comes back unchanged.
std::string re_sub_fixed(std::string_view pattern, std::string_view repl, const std::string& text) {
  PatternRef p = fixed_pattern(pattern);
  auto r = regex_sub_text(*p, repl, text);
  return r.ok() ? r.value() : text;
}

// Replaces non-overlapping occurrences from left to right in one pass, so a replacement text is
// never searched again.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t i = 0;
  for (;;) {
    std::size_t k = text.find(from, i);
    if (k == std::string::npos) break;
    out.append(text, i, k - i).append(to);
    i = k + from.size();
  }
  out.append(text, i);
  return out;
}

// sin**2(x) -> (sin(x))**2, at most four times.
std::string rewrite_function_powers(std::string text) {
  std::string alternatives;
  for (const auto& f : kMathFunctions) {
    if (!alternatives.empty()) alternatives += "|";
    alternatives += f.name;
  }
  PatternRef p = fixed_pattern("\\b(" + alternatives + ")\\s*\\*\\*\\s*(\\d+)\\s*\\(");
  for (int round = 0; round < kMaxFunctionPowers; ++round) {
    auto m = regex_exec(*p, ReMode::Search, text, 0);
    if (!m.ok() || !m.value()) break;
    const RegexSpans& s = *m.value();
    // open is the '(' that ends the match. From it the scan finds the matching ')' by depth.
    const std::size_t open = s[0].end - 1;
    long depth = 0;
    std::size_t close = std::string::npos;
    for (std::size_t i = open; i < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && --depth == 0) {
        close = i;
        break;
      }
    }
    // An argument without its closing parenthesis stops all rewriting and leaves the text for the
    // parser to reject.
    if (close == std::string::npos) break;
    std::string out = text.substr(0, s[0].start);
    out += "(";
    out += sub_group_text(text, s, 1);
    out.append(text, open, close + 1 - open);
    out += ")**";
    out += sub_group_text(text, s, 2);
    out.append(text, close + 1);
    text = std::move(out);
  }
  return text;
}

// xy -> x*y, x(x+1) -> x*(x+1); other words unchanged.
std::string split_words(const std::string& text) {
  PatternRef p = fixed_pattern("[A-Za-z_]+");
  auto all = regex_find_all(*p, text);
  if (!all.ok()) return text;
  std::string out;
  std::size_t last = 0;
  for (const RegexSpans& s : all.value()) {
    const std::size_t a = s[0].start, b = s[0].end;
    out.append(text, last, a - last);
    last = b;
    std::string_view word = std::string_view(text).substr(a, b - a);
    const bool paren_next = b < text.size() && text[b] == '(';
    if (math_function(word)) {
      out += word;
      continue;
    }
    if (word == "pi" || (word.size() == 1 && is_variable_letter(word[0]))) {
      out += word;
      if (paren_next) out += "*";
      continue;
    }
    bool letters = true;
    for (char c : word) letters = letters && is_variable_letter(c);
    if (!letters) {
      out += word;
      continue;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (i) out += "*";
      out += word[i];
    }
    if (paren_next) out += "*";
  }
  out.append(text, last);
  return out;
}

// Only constant expressions are evaluated. Exponents that contain symbols give no magnitude and
// are not limited by size.
std::optional<double> exponent_magnitude(const SymExpr& e) {
  if (!sym_is_constant(e)) return std::nullopt;
  auto v = sym_evalf(e, SymLookup());
  if (!v) return std::nullopt;
  return std::fabs(*v);
}

// An exact number past the runtime's size bound, or an exact power left
// unevaluated because of it.
bool oversized(const SymExpr& e) {
  switch (e.kind) {
    case SymKind::Rational:
      return bit_length(e.rational().get_num()) > kMaxExactBits || bit_length(e.rational().get_den()) > kMaxExactBits;
    case SymKind::Power:
      // A rational base raised to an integer that is still a Power counts as oversized, whatever
      // its parts.
      if (e.parts()[0].kind == SymKind::Rational && sym_is_integer(e.parts()[1])) return true;
      [[fallthrough]];
    case SymKind::Sum:
    case SymKind::Product:
    case SymKind::Function:
      for (const auto& p : e.parts())
        if (oversized(p)) return true;
      return false;
    default: return false;
  }
}

// Converts the syntax tree recursively. The first failure, with its message, propagates unchanged
// to the top. input is kept only for messages.
struct Converter {
  std::string_view input;

  struct Out {
    std::optional<SymExpr> e;
    std::string message;
  };
  static Out fail(std::string m) { return {std::nullopt, std::move(m)}; }
  Out unsupported() const { return fail("unsupported syntax in " + str_repr(input)); }

  Out convert(const SyntaxNode& n) const {
    switch (n.kind) {
      case NodeKind::Integer: return {sym_rational(mpq_class(n.integer)), {}};
      case NodeKind::Float: {
        // A float literal becomes its exact fraction; one that cannot be converted is unsupported.
        auto q = fraction_from_float(n.number);
        if (!q) return unsupported();
        return {sym_rational(std::move(*q)), {}};
      }
      case NodeKind::Name:
        if (n.name == "pi") return {sym_constant(SymKind::Pi), {}};
        if (n.name == "e") return {sym_constant(SymKind::E), {}};
        // Only x, y, z and t become symbols. "pi" and "e" are constants, and every other name
        // fails with the message below.
        if (n.name == "x" || n.name == "y" || n.name == "z" || n.name == "t") return {sym_symbol(n.name), {}};
        return fail("unknown name " + str_repr(n.name) + " (this capability uses x, y, z, t)");
      case NodeKind::Unary: {
        Out x = convert(*n.args[0]);
        if (!x.e) return x;
        // '-' negates; any other unary operator returns its operand unchanged.
        return {n.op == '-' ? sym_neg(*x.e) : *x.e, {}};
      }
      case NodeKind::BinOp: return binary(n);
      case NodeKind::Call: {
        const MathFunction* f = math_function(n.name);
        // A call must name a known function with exactly one positional argument and no keywords.
        if (!f || n.args.size() != 1 || n.keyword_weight != 0) return unsupported();
        Out x = convert(*n.args[0]);
        if (!x.e) return x;
        return checked(f->kind ? sym_apply_function(*f->kind, std::move(*x.e)) : sym_sqrt(std::move(*x.e)));
      }
      case NodeKind::Constant:
      case NodeKind::Opaque: return unsupported();
    }
    return unsupported();
  }

  static Out checked(SymExpr e) {
    // Every constructed node is checked, so an oversized subexpression fails at once rather than
    // growing further.
    if (oversized(e)) return fail("the expression is too complex");
    return {std::move(e), {}};
  }

  Out binary(const SyntaxNode& n) const {
    Out l = convert(*n.args[0]);
    if (!l.e) return l;
    Out r = convert(*n.args[1]);
    if (!r.e) return r;
    switch (n.op) {
      case '+': return checked(sym_add(std::move(*l.e), std::move(*r.e)));
      case '-': return checked(sym_sub(std::move(*l.e), std::move(*r.e)));
      case '*': return checked(sym_mul(std::move(*l.e), std::move(*r.e)));
      case '/':
        // Only an exact rational zero divisor is refused here. Other expressions that equal zero
        // are left to the undefined check at the end.
        if (r.e->is_zero()) return fail("division by zero in the expression");
        return checked(sym_div(std::move(*l.e), std::move(*r.e)));
      default: {
        auto m = exponent_magnitude(*r.e);
        // Only constant exponents are limited: x**65 and 2**(-65) fail, x**64 passes, and x**y is
        // not limited.
        if (m && *m > kMaxExponent) return fail("exponents are limited to 64 in size");
        return checked(sym_pow(std::move(*l.e), std::move(*r.e)));
      }
    }
  }
};

std::string trim_white(std::string_view text) {
  // Decodes the whole text into code points, drops ICU White_Space from both ends, and encodes the
  // rest again.
  std::u32string cs;
  for (std::size_t i = 0; i < text.size();) cs.push_back(utf8::next(text, i));
  std::size_t a = 0, b = cs.size();
  auto white = [](char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0; };
  while (a < b && white(cs[a])) ++a;
  while (b > a && white(cs[b - 1])) --b;
  std::string out;
  for (std::size_t i = a; i < b; ++i) utf8::append(out, cs[i]);
  return out;
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) utf8::next(text, i);
  return n;
}

}  // namespace

MathTextResult parse_math_text(std::string_view input) {
  auto fail = [](std::string m) { return MathTextResult{std::nullopt, std::move(m)}; };
  std::string text = trim_white(input);
  // Emptiness is judged on the trimmed text, but length on the untrimmed input, so blanks count
  // toward the limit.
  if (text.empty() || char_count(input) > kMaxChars) return fail("the expression is missing or too long");

  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kReplacements = {{
      {"^", "**"},
      {"\u2212", "-"},
      {"\u00b7", "*"},
      {"\u00d7", "*"},
      {"\u03c0", "pi"},
      {"\u00b2", "**2"},
      {"\u00b3", "**3"},
      {"\u03b8", "theta"},
      {"{", "("},
      {"}", ")"},
      {"[", "("},
      {"]", ")"},
  }};
  // Replacements run in table order over the whole text. "sin²(x)" becomes "sin**2(x)" here and is
  // then rewritten by the function-power step. "θ" becomes "theta", which later fails as an
  // unknown name.
  for (const auto& [from, to] : kReplacements) text = replace_all(std::move(text), from, to);
  text = rewrite_function_powers(std::move(text));
  text = split_words(text);
  // Implicit products after a digit: "2x" becomes "2*x" and "3(x)" becomes "3*(x)". The lookahead
  // leaves exponent literals such as "2e5" and "1E-3" intact.
  text = re_sub_fixed("(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])", "\\1*\\2", text);
  // Implicit products after ')': "(x+1)(x-1)" becomes "(x+1)*(x-1)" and "(x)2" becomes "(x)*2".
  text = re_sub_fixed("\\)\\s*([A-Za-z0-9(])", ")*\\1", text);

  auto tokens = tokenize_python(text);
  // A tokenizer failure and a parser failure both end in the same "cannot read" message.
  SyntaxTree tree = tokens ? parse_python_expr(*tokens) : nullptr;
  if (!tree) return fail("cannot read the expression " + str_repr(input));
  if (node_weight(*tree) >= kMaxWeight) return fail("the expression is too complex");
  Converter::Out out = Converter{input}.convert(*tree);
  if (!out.e) return fail(std::move(out.message));
  // Checked on the finished expression, after the canonical constructors have combined its parts.
  if (sym_contains_undefined(*out.e)) return fail("the expression is undefined");
  return {std::move(out.e), {}};
}

}  // namespace qo
