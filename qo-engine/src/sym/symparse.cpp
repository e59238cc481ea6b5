// Recursive descent over the expression grammar of the runtime's language.
// Only numbers, names, the four arithmetic operators, powers, signs and plain
// calls keep a node of their own; every other construct is parsed in full and
// kept as an opaque weight.
#include "qo/runtime/floattext.h"
#include "qo/sym/mathtext.h"

#include <array>
#include <cctype>

namespace qo {

namespace {

// Names that atom refuses as identifiers, and that test and primary refuse as lambda parameters or
// attribute names.
constexpr std::array<std::string_view, 35> kKeywords = {
    "False", "None",   "True",    "and",      "as",   "assert", "async",  "await", "break",
    "class", "continue", "def",   "del",      "elif", "else",   "except", "finally", "for",
    "from",  "global", "if",      "import",   "in",   "is",     "lambda", "nonlocal", "not",
    "or",    "pass",   "raise",   "return",   "try",  "while",  "with",   "yield"};

bool is_keyword(std::string_view s) {
  for (auto k : kKeywords)
    if (k == s) return true;
  return false;
}

// Every node has a weight: each construct adds a small fixed cost to the sum of the weights of its
// parts. Example: names weigh 2, so a + b weighs 2 + 2 + 2 = 6.
SyntaxTree make(NodeKind k, std::uint64_t weight) {
  auto n = std::make_unique<SyntaxNode>();
  n->kind = k;
  n->weight = weight;
  return n;
}
SyntaxTree opaque(std::uint64_t weight) { return make(NodeKind::Opaque, weight); }

SyntaxTree binop(SyntaxTree l, SyntaxTree r, char op) {
  auto n = make(NodeKind::BinOp, 2 + l->weight + r->weight);
  n->op = op;
  n->args.push_back(std::move(l));
  n->args.push_back(std::move(r));
  return n;
}

bool hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Underscores only between digits; then removed.
std::optional<std::string> strip_underscores(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '_') {
      out += s[i];
      continue;
    }
    // An underscore needs a hex digit on each side: 1_000 passes, while _1, 1_ and 1__0 fail.
    if (i == 0 || i + 1 == s.size() || !hex_digit(s[i - 1]) || !hex_digit(s[i + 1])) return std::nullopt;
  }
  return out;
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Each grammar level is a method that consumes tokens from pos_ and returns its tree, or nullptr
// on any error. A nullptr from a lower level goes straight up, and pos_ is not rewound. Levels run
// from expression down to atom, each calling the next tighter one for its operands.
class Parser {
 public:
  explicit Parser(const std::vector<ExprToken>& t) : t_(t) {}

  // Accepts a single item or a comma list, a trailing comma included; a list becomes one opaque
  // node weighing 2 plus its items. Any token left before End makes the whole parse fail.
  SyntaxTree expression() {
    if (at_end()) return nullptr;
    SyntaxTree item = list_item();
    if (!item) return nullptr;
    if (is_op(",")) {
      std::uint64_t w = item->weight;
      while (is_op(",")) {
        ++pos_;
        if (at_end()) break;
        SyntaxTree next = list_item();
        if (!next) return nullptr;
        w += next->weight;
      }
      item = opaque(2 + w);
    }
    return at_end() ? std::move(item) : nullptr;
  }

 private:
  // The token vector is held by reference and must outlive the parser. Its final End token is what
  // the loops below stop at, since no check advances past it.
  const std::vector<ExprToken>& t_;
  std::size_t pos_ = 0;

  const ExprToken& cur() const { return t_[pos_]; }
  bool at_end() const { return cur().kind == TokenKind::End; }
  bool is_op(std::string_view s) const { return cur().kind == TokenKind::Op && cur().text == s; }
  bool is_name(std::string_view s) const { return cur().kind == TokenKind::Name && cur().text == s; }
  // Lets call tell a keyword argument name = value from a positional expression before consuming
  // anything.
  bool next_is_op(std::string_view s) const {
    return pos_ + 1 < t_.size() && t_[pos_ + 1].kind == TokenKind::Op && t_[pos_ + 1].text == s;
  }
  bool take_op(std::string_view s) {
    if (!is_op(s)) return false;
    ++pos_;
    return true;
  }
  bool take_name(std::string_view s) {
    if (!is_name(s)) return false;
    ++pos_;
    return true;
  }

  SyntaxTree list_item() {
    // A starred item *x weighs 2 more than x; a walrus a := b below weighs 1 plus both sides.
    if (take_op("*")) {
      SyntaxTree x = or_expr();
      return x ? opaque(2 + x->weight) : nullptr;
    }
    SyntaxTree a = test();
    if (!a) return nullptr;
    if (take_op(":=")) {
      SyntaxTree b = test();
      return b ? opaque(1 + a->weight + b->weight) : nullptr;
    }
    return a;
  }

  SyntaxTree test() {
    if (take_name("lambda")) {
      std::uint64_t names = 0;
      // Only non-keyword names and the operators *, ',', /, = and ** may stand before the colon.
      // Each name adds 2 to the weight, the operators add nothing.
      while (!is_op(":")) {
        const ExprToken& tok = cur();
        if (tok.kind == TokenKind::Name && !is_keyword(tok.text))
          ++names;
        else if (!(tok.kind == TokenKind::Op &&
                   (tok.text == "*" || tok.text == "," || tok.text == "/" || tok.text == "=" || tok.text == "**")))
          return nullptr;
        ++pos_;
      }
      ++pos_;
      SyntaxTree body = test();
      return body ? opaque(2 + 2 * names + body->weight) : nullptr;
    }
    SyntaxTree a = or_test();
    if (!a) return nullptr;
    // A conditional a if c else b needs both keywords, or the parse fails.
    if (!take_name("if")) return a;
    SyntaxTree c = or_test();
    if (!c || !take_name("else")) return nullptr;
    SyntaxTree b = test();
    return b ? opaque(1 + a->weight + c->weight + b->weight) : nullptr;
  }

  SyntaxTree or_test() { return bool_chain("or", &Parser::and_test); }
  SyntaxTree and_test() { return bool_chain("and", &Parser::not_test); }

  // Shared by or_test and and_test through a pointer to the next lower level. Example: a or b or c
  // weighs 2 + 2 + 2 + 2 = 8.
  SyntaxTree bool_chain(std::string_view keyword, SyntaxTree (Parser::*lower)()) {
    SyntaxTree first = (this->*lower)();
    if (!first) return nullptr;
    if (!is_name(keyword)) return first;
    std::uint64_t w = first->weight;
    while (take_name(keyword)) {
      SyntaxTree next = (this->*lower)();
      if (!next) return nullptr;
      w += next->weight;
    }
    return opaque(2 + w);
  }

  // Besides not, this level also parses comparison chains. "not in" needs both words, and "is not"
  // takes an optional not. Example: a < b < c has k = 2 and weighs 1 + 2 + 6 = 9.
  SyntaxTree not_test() {
    if (take_name("not")) {
      SyntaxTree x = not_test();
      return x ? opaque(2 + x->weight) : nullptr;
    }
    SyntaxTree first = or_expr();
    if (!first) return nullptr;
    std::uint64_t w = first->weight, k = 0;
    for (;;) {
      if (is_name("not")) {
        ++pos_;
        if (!take_name("in")) return nullptr;
      } else if (take_name("in")) {
      } else if (take_name("is")) {
        take_name("not");
      } else if (!(take_op("==") || take_op("!=") || take_op("<=") || take_op(">=") || take_op("<") ||
                   take_op(">"))) {
        break;
      }
      SyntaxTree next = or_expr();
      if (!next) return nullptr;
      w += next->weight;
      ++k;
    }
    return k == 0 ? std::move(first) : opaque(1 + k + w);
  }

  // Left-associative: a - b - c builds (a - b) - c. The operator is matched on the whole token
  // text, so // is not taken for /. Only +, -, * and / become BinOp nodes; the rest become opaque
  // nodes.
  SyntaxTree infix(std::initializer_list<std::string_view> ops, SyntaxTree (Parser::*lower)()) {
    SyntaxTree left = (this->*lower)();
    if (!left) return nullptr;
    for (;;) {
      if (cur().kind != TokenKind::Op) return left;
      std::string_view found;
      for (auto o : ops)
        if (cur().text == o) found = o;
      if (found.empty()) return left;
      ++pos_;
      SyntaxTree right = (this->*lower)();
      if (!right) return nullptr;
      if (found == "*" || found == "+" || found == "-" || found == "/")
        left = binop(std::move(left), std::move(right), found[0]);
      else
        left = opaque(2 + left->weight + right->weight);
    }
  }

  // Precedence climbs from | to the multiplicative operators, each level calling the next tighter
  // one.
  SyntaxTree or_expr() { return infix({"|"}, &Parser::xor_expr); }
  SyntaxTree xor_expr() { return infix({"^"}, &Parser::and_expr); }
  SyntaxTree and_expr() { return infix({"&"}, &Parser::shift_expr); }
  SyntaxTree shift_expr() { return infix({"<<", ">>"}, &Parser::arith_expr); }
  SyntaxTree arith_expr() { return infix({"+", "-"}, &Parser::term); }
  SyntaxTree term() { return infix({"*", "/", "//", "%", "@"}, &Parser::factor); }

  // Signs recurse through factor, and the right side of ** is a factor. So ** groups to the right
  // and binds tighter than a sign on its left: -2**2 is -(2**2), while 2**-1 is accepted. The
  // power is a BinOp marked '^'.
  SyntaxTree factor() {
    if (is_op("+") || is_op("-")) {
      char sign = cur().text[0];
      ++pos_;
      SyntaxTree x = factor();
      if (!x) return nullptr;
      auto n = make(NodeKind::Unary, 2 + x->weight);
      n->op = sign;
      n->args.push_back(std::move(x));
      return n;
    }
    if (take_op("~")) {
      SyntaxTree x = factor();
      return x ? opaque(2 + x->weight) : nullptr;
    }
    if (is_name("await")) return nullptr;
    SyntaxTree p = primary();
    if (!p) return nullptr;
    if (!take_op("**")) return p;
    SyntaxTree e = factor();
    return e ? binop(std::move(p), std::move(e), '^') : nullptr;
  }

  // Targets are parsed at or_expr level so that in is not consumed as a comparison. Iterables and
  // conditions are parsed at or_test level so that if is not read as a conditional expression.
  SyntaxTree comprehension(std::uint64_t element_weight) {
    std::uint64_t w = 1 + element_weight;
    while (take_name("for")) {
      SyntaxTree target = or_expr();
      if (!target || !take_name("in")) return nullptr;
      SyntaxTree iter = or_test();
      if (!iter) return nullptr;
      w += 1 + target->weight + iter->weight;
      while (take_name("if")) {
        SyntaxTree cond = or_test();
        if (!cond) return nullptr;
        w += cond->weight;
      }
    }
    return opaque(w);
  }

  SyntaxTree atom() {
    const ExprToken& tok = cur();
    switch (tok.kind) {
      case TokenKind::Number: {
        ++pos_;
        // A malformed literal gives nullptr from parse_number_literal, which fails the parse.
        return parse_number_literal(tok.text);
      }
      case TokenKind::Name: {
        if (tok.text == "True" || tok.text == "False" || tok.text == "None") {
          ++pos_;
          return make(NodeKind::Constant, 1);
        }
        if (is_keyword(tok.text)) return nullptr;
        auto n = make(NodeKind::Name, 2);
        n->name = tok.text;
        ++pos_;
        return n;
      }
      // Adjacent string tokens form one constant of weight 1.
      case TokenKind::String:
        while (cur().kind == TokenKind::String) ++pos_;
        return make(NodeKind::Constant, 1);
      case TokenKind::End: return nullptr;
      case TokenKind::Op: break;
    }
    if (take_op("...")) return make(NodeKind::Constant, 1);
    if (take_op("(")) return paren();
    if (take_op("[")) return list_display();
    if (take_op("{")) return brace_display();
    return nullptr;
  }

  // An empty () weighs 2, and a parenthesized single item is returned unchanged with no extra
  // weight. A tuple or generator becomes opaque.
  SyntaxTree paren() {
    if (take_op(")")) return opaque(2);
    SyntaxTree item = list_item();
    if (!item) return nullptr;
    if (is_name("for")) {
      SyntaxTree comp = comprehension(item->weight);
      return comp && take_op(")") ? std::move(comp) : nullptr;
    }
    if (take_op(")")) return item;
    std::uint64_t w = item->weight;
    while (take_op(",")) {
      if (is_op(")")) break;
      SyntaxTree next = list_item();
      if (!next) return nullptr;
      w += next->weight;
    }
    return take_op(")") ? opaque(2 + w) : nullptr;
  }

  // A comprehension after an element ends the list, which must then close with ].
  SyntaxTree list_display() {
    std::uint64_t w = 0;
    while (!is_op("]")) {
      SyntaxTree item = list_item();
      if (!item) return nullptr;
      if (is_name("for")) {
        SyntaxTree comp = comprehension(item->weight);
        if (!comp) return nullptr;
        w += comp->weight;
        break;
      }
      w += item->weight;
      if (!take_op(",")) break;
    }
    return take_op("]") ? opaque(2 + w) : nullptr;
  }

  SyntaxTree brace_display() {
    std::uint64_t w = 0;
    while (!is_op("}")) {
      // A leading ** unpacking is skipped and adds no weight.
      take_op("**");
      SyntaxTree item = list_item();
      if (!item) return nullptr;
      std::uint64_t last = item->weight;
      w += last;
      if (take_op(":")) {
        SyntaxTree value = test();
        if (!value) return nullptr;
        last = value->weight;
        w += last;
      }
      if (is_name("for")) {
        SyntaxTree comp = comprehension(last);
        if (!comp) return nullptr;
        // comprehension already counts last, the value or set element, so it is subtracted to
        // avoid counting it twice. Example: {k: v for k in s} weighs 1 + 2 (key) + 8 (the
        // comprehension, v included) = 11.
        w += comp->weight - last;
        break;
      }
      if (!take_op(",")) break;
    }
    return take_op("}") ? opaque(1 + w) : nullptr;
  }

  // Keyword and starred arguments add their weights, and a positional argument after a keyword or
  // ** argument fails. Only a plain name called without *, ** or generator arguments becomes a
  // Call node; it holds the positional trees and weighs 3 plus the positional and keyword weights.
  // Any other call is opaque.
  SyntaxTree call(SyntaxTree callee) {
    std::vector<SyntaxTree> positional;
    std::uint64_t kw = 0, star = 0, pos_w = 0;
    bool seen_keyword = false, seen_double_star = false;
    while (!is_op(")")) {
      // Checked before test, so x = 1 is taken as a keyword argument and not parsed as the
      // expression x.
      if (cur().kind == TokenKind::Name && next_is_op("=")) {
        pos_ += 2;
        SyntaxTree v = test();
        if (!v) return nullptr;
        kw += 1 + v->weight;
        seen_keyword = true;
      } else if (take_op("*")) {
        SyntaxTree v = test();
        if (!v) return nullptr;
        star += 2 + v->weight;
      } else if (take_op("**")) {
        SyntaxTree v = test();
        if (!v) return nullptr;
        star += 1 + v->weight;
        seen_double_star = true;
      } else {
        if (seen_keyword || seen_double_star) return nullptr;
        SyntaxTree v = test();
        if (!v) return nullptr;
        if (is_name("for")) {
          SyntaxTree comp = comprehension(v->weight);
          if (!comp) return nullptr;
          star += comp->weight;
        } else {
          pos_w += v->weight;
          positional.push_back(std::move(v));
        }
      }
      if (take_op(",")) continue;
      if (!is_op(")")) return nullptr;
    }
    ++pos_;
    if (callee->kind == NodeKind::Name && star == 0) {
      auto n = make(NodeKind::Call, 3 + pos_w + kw);
      n->name = callee->name;
      n->args = std::move(positional);
      n->keyword_weight = kw;
      return n;
    }
    return opaque(1 + callee->weight + pos_w + kw + star);
  }

  // Each slice adds 1 to the summed weights of the parts: a[1:2] weighs 2 + 2 + 1 + 1 + 1 = 7.
  SyntaxTree subscript(SyntaxTree primary) {
    std::uint64_t w = 0;
    auto stop = [&] { return is_op(":") || is_op(",") || is_op("]"); };
    while (!is_op("]")) {
      bool slice = false;
      if (!stop()) {
        SyntaxTree part = test();
        if (!part) return nullptr;
        w += part->weight;
      }
      while (take_op(":")) {
        slice = true;
        if (!stop()) {
          SyntaxTree part = test();
          if (!part) return nullptr;
          w += part->weight;
        }
      }
      if (slice) ++w;
      if (!take_op(",")) break;
    }
    return take_op("]") ? opaque(2 + primary->weight + w) : nullptr;
  }

  // Applies trailers left to right: calls, subscripts and attribute access, each wrapping what
  // came before. An attribute must be a non-keyword name.
  SyntaxTree primary() {
    SyntaxTree p = atom();
    while (p) {
      if (take_op("(")) {
        p = call(std::move(p));
      } else if (take_op("[")) {
        p = subscript(std::move(p));
      } else if (take_op(".")) {
        if (cur().kind != TokenKind::Name || is_keyword(cur().text)) return nullptr;
        ++pos_;
        p = opaque(2 + p->weight);
      } else {
        break;
      }
    }
    return p;
  }
};

// Every digit is checked against the radix first, so invalid text gives nullopt and never reaches
// the mpz_class string constructor, which throws on it. Letters are read lowercase only, because
// the caller lowers the text.
std::optional<mpz_class> read_radix(std::string_view digits, int radix) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    int v = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'z' ? c - 'a' + 10 : 99);
    if (v >= radix) return std::nullopt;
  }
  return mpz_class(std::string(digits), radix);
}

// Lowering first lets 0X, 1E5 and 1J through. Only well-formed literals give a node: integers
// carry their value, floats their parse_decimal value, and imaginary literals become a plain
// constant.
SyntaxTree number_node(std::string_view text, bool imaginary_allowed) {
  std::string s(text);
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o' || s[1] == 'b')) {
    const int radix = s[1] == 'x' ? 16 : (s[1] == 'o' ? 8 : 2);
    std::string_view digits = std::string_view(s).substr(2);
    // One underscore may follow the prefix directly, as in 0x_ff.
    if (!digits.empty() && digits[0] == '_') digits.remove_prefix(1);
    auto clean = strip_underscores(digits);
    if (!clean) return nullptr;
    auto v = read_radix(*clean, radix);
    if (!v) return nullptr;
    auto n = make(NodeKind::Integer, 1);
    n->integer = std::move(*v);
    return n;
  }
  if (imaginary_allowed && !s.empty() && s.back() == 'j') {
    // The suffix is stripped and the rest is parsed with imaginary_allowed false, so a second j
    // fails.
    return number_node(std::string_view(s).substr(0, s.size() - 1), false) ? make(NodeKind::Constant, 1) : nullptr;
  }
  auto clean = strip_underscores(s);
  if (!clean || clean->empty()) return nullptr;
  const std::string& d = *clean;
  if (all_digits(d)) {
    // Leading zeros pass only when every digit is zero: 00 is accepted, 01 is not.
    if (d.size() > 1 && d[0] == '0' && d.find_first_not_of('0') != std::string::npos) return nullptr;
    auto n = make(NodeKind::Integer, 1);
    n->integer = mpz_class(d, 10);
    return n;
  }
  const std::size_t e = d.find('e');
  std::string_view mant = std::string_view(d).substr(0, e);
  if (e != std::string::npos) {
    std::string_view ex = std::string_view(d).substr(e + 1);
    if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex.remove_prefix(1);
    if (ex.empty() || !all_digits(ex)) return nullptr;
  }
  if (mant.empty() || mant == ".") return nullptr;
  std::size_t points = 0;
  for (char c : mant) {
    if (c == '.')
      ++points;
    else if (c < '0' || c > '9')
      return nullptr;
  }
  // A float needs at most one point, and needs a point or an exponent: 1e5, .5 and 5. pass, while
  // 1.2.3 fails.
  if (points > 1 || (points == 0 && e == std::string::npos)) return nullptr;
  auto v = parse_decimal(d);
  if (!v) return nullptr;
  auto n = make(NodeKind::Float, 1);
  n->number = *v;
  return n;
}

}  // namespace

SyntaxTree parse_number_literal(std::string_view text) { return number_node(text, true); }

SyntaxTree parse_python_expr(const std::vector<ExprToken>& tokens) {
  // The token list must end in an End token, which the parser relies on to stop.
  if (tokens.empty() || tokens.back().kind != TokenKind::End) return nullptr;
  return Parser(tokens).expression();
}

}  // namespace qo
