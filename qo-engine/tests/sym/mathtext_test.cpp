// Tokenizer, parser with tree weights, and the math-text reader.
#include "qo/sym/mathtext.h"

#include <gtest/gtest.h>

using namespace qo;

namespace {

// Tokens as "kind:text" joined by blanks ("refused" when refused).
std::string tokens(std::string_view text) {
  // A tokenizer refusal is an empty optional and prints as "refused".
  auto t = tokenize_python(text);
  if (!t) return "refused";
  std::string out;
  for (const auto& tok : *t) {
    if (!out.empty()) out += " ";
    // String tokens print without their text, so only their boundaries are checked. Every accepted
    // input in the table, including empty text, ends with END.
    switch (tok.kind) {
      case TokenKind::Number: out += "N:" + tok.text; break;
      case TokenKind::Name: out += "I:" + tok.text; break;
      case TokenKind::String: out += "S"; break;
      case TokenKind::Op: out += "O:" + tok.text; break;
      case TokenKind::End: out += "END"; break;
    }
  }
  return out;
}

// Renders the tree fully parenthesised, with binary operators shown as one character ("**" appears
// as "^"). Integers print in decimal, so "0x1F" gives 31, and floats and constants collapse to
// fixed words.
std::string shape(const SyntaxNode& n) {
  switch (n.kind) {
    case NodeKind::Integer: return n.integer.get_str();
    case NodeKind::Float: return "float";
    case NodeKind::Constant: return "const";
    case NodeKind::Name: return n.name;
    case NodeKind::BinOp: {
      std::string s(1, '(');
      s.append(shape(*n.args[0])).append(1, ' ').append(1, n.op).append(1, ' ');
      return s.append(shape(*n.args[1])).append(1, ')');
    }
    // A unary node prints its operator character directly before its single operand.
    case NodeKind::Unary: return std::string(1, n.op).append(shape(*n.args[0]));
    // Only positional arguments are kept in args, which is why "f(x, y=2)" prints as "f(x)".
    case NodeKind::Call: {
      std::string s = n.name;
      s.append(1, '(');
      for (std::size_t i = 0; i < n.args.size(); ++i) s.append(i ? ", " : "").append(shape(*n.args[i]));
      return s.append(1, ')');
    }
    case NodeKind::Opaque: return "opaque";
  }
  // Reached only for a kind value outside the listed enumerators.
  return "?";
}

// "shape/weight", or "refused".
std::string parsed(std::string_view text) {
  auto t = tokenize_python(text);
  if (!t) return "refused";
  SyntaxTree tree = parse_python_expr(*t);
  if (!tree) return "refused";
  return shape(*tree) + "/" + std::to_string(node_weight(*tree));
}

// A result without an expression prints its message behind "! ", which keeps errors apart from
// expression text.
std::string read(std::string_view text) {
  MathTextResult r = parse_math_text(text);
  return r.expr ? sym_to_text(*r.expr) : "! " + r.message;
}

}  // namespace

// Newlines are allowed inside brackets or after a backslash, and refused elsewhere. A backslash
// followed by anything other than a newline is refused. Malformed number text such as "2x" is
// still a single Number token here, and the parser refuses it later.
TEST(ExprTokenizer, Cases) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"x  +\t1", "I:x O:+ N:1 END"},
      {"(x +\n1)", "O:( I:x O:+ N:1 O:) END"},
      {"x +\n1", "refused"},
      {"x + 1\n# note\n\n", "I:x O:+ N:1 END"},
      {"x + \\\n1", "I:x O:+ N:1 END"},
      {"x + \\ 1", "refused"},
      {"1e+5 1E-5", "N:1e+5 N:1E-5 END"},
      {"0xE+1", "N:0xE O:+ N:1 END"},
      {".5", "N:.5 END"},
      {"a.b", "I:a O:. I:b END"},
      {"...", "O:... END"},
      {"x**=2", "I:x O:**= N:2 END"},
      {"a//b", "I:a O:// I:b END"},
      {"x!=y", "I:x O:!= I:y END"},
      {"x!y", "refused"},
      {"rb'abc'", "S END"},
      {"'''a'b'''", "S END"},
      {"ab'c'", "I:ab S END"},
      {"'abc", "refused"},
      {"'a\nb'", "refused"},
      {"\"\"\"\"\"", "refused"},
      {"\"\"\"\"\"\"", "S END"},
      {"(x", "refused"},
      {"x)", "refused"},
      {"(]", "O:( O:] END"},
      {"", "END"},
      {"# only a comment", "END"},
      {"\u03b1\u03b2 + 1", "I:\u03b1\u03b2 O:+ N:1 END"},
      {"x\u221a2", "refused"},
      {"x\u00a0+ 1", "refused"},
      {"2x 1.2.3", "N:2x N:1.2.3 END"},
  };
  // Each case compares the whole token string, including the END marker.
  for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.want) << c.text;
}

// Only arithmetic, names, number literals and calls keep a shape. Other valid syntax becomes
// "opaque" but is still weighed, and invalid syntax is refused.
TEST(ExprParser, ShapesAndWeights) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"x", "x/2"},
      {"((x))", "x/2"},
      {"2*x", "(2 * x)/5"},
      {"-x**2", "-(x ^ 2)/7"},
      {"x+y*z", "(x + (y * z))/10"},
      {"x-y-z", "((x - y) - z)/10"},
      {"2**3**2", "(2 ^ (3 ^ 2))/7"},
      {"2**-1", "(2 ^ -1)/6"},
      {"sin(x)", "sin(x)/5"},
      {"f(x, y=2)", "f(x)/7"},
      {"(f)(x)", "f(x)/5"},
      {"f(*a)", "opaque/7"},
      {"f(x)(y)", "opaque/8"},
      {"f(y=1, x)", "refused"},
      {"x, y", "opaque/6"},
      {"x,", "opaque/4"},
      {"()", "opaque/2"},
      {"a if b else c", "opaque/7"},
      {"a if b", "refused"},
      {"lambda x: x", "opaque/6"},
      {"lambda x=1: x", "refused"},
      {"a < b <= c", "opaque/9"},
      {"a not b", "refused"},
      {"not a", "opaque/4"},
      {"x // 2", "opaque/5"},
      {"x % 2", "opaque/5"},
      {"x @ y", "opaque/6"},
      {"x ^ y", "opaque/6"},
      {"~x", "opaque/4"},
      {"True", "const/1"},
      {"None", "const/1"},
      {"'s' 't'", "const/1"},
      {"1j", "const/1"},
      {"...", "const/1"},
      {"None.x", "opaque/3"},
      {"0x1F", "31/1"},
      {"0b101", "5/1"},
      {"0o17", "15/1"},
      {"0x", "refused"},
      {"1_000", "1000/1"},
      {"1__0", "refused"},
      {"012", "refused"},
      {"00", "0/1"},
      {"1e5", "float/1"},
      {"1.5", "float/1"},
      {"1e", "refused"},
      {"1f", "refused"},
      {"1.2.3", "refused"},
      {"2x", "refused"},
      {"1e999", "float/1"},
      {"await x", "refused"},
      {"x if", "refused"},
      {"{1: }", "refused"},
      {"a.if", "refused"},
      {"x y", "refused"},
      {"[x for x in y if x]", "opaque/12"},
      {"a[1:2, 3]", "opaque/8"},
      {"a[]", "opaque/4"},
      {"{1: 2, 3: 4}", "opaque/5"},
      {"", "refused"},
  };
  // Both shape and weight must match, so a change to either shows up here.
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.want) << c.text;
}

// The reader accepts implicit multiplication, "^" and superscript powers, and function powers such
// as sin^2. It prints a normalised expression, or a message naming the problem.
TEST(MathText, Reads) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"x^2", "x**2"},
      {"x\u00b2", "x**2"},
      {"x**2", "x**2"},
      {"2x^2", "2*x**2"},
      {"2x^2 + 3sin(x)", "2*x**2 + 3*sin(x)"},
      {"e^(-t)", "exp(-t)"},
      {"sin^2(x)", "sin(x)**2"},
      {"sin^2 (x+1)", "sin(x + 1)**2"},
      {"sin\u00b2(x)", "sin(x)**2"},
      {"[x+1](x-1)", "(x - 1)*(x + 1)"},
      {"xy", "x*y"},
      {"xyz", "x*y*z"},
      {"ex", "E*x"},
      {"2(x+1)", "2*x + 2"},
      {"(x+1)2", "2*x + 2"},
      {"(x+1)(x-1)", "(x - 1)*(x + 1)"},
      {"2e5", "200000"},
      {"2e", "2*E"},
      {"0.1", "1/10"},
      {"(x+1)^2(x-1)", "(x - 1)*(x + 1)**2"},
      {"2^64", "18446744073709551616"},
      {"x^y", "x**y"},
      {"ln(x)", "log(x)"},
      {"arcsin(x)", "asin(x)"},
      {"sqrt(x)", "sqrt(x)"},
      {"2\u00d7\u03c0", "2*pi"},
      {"x\u22121", "x - 1"},
      {"{x}\u00b7{y}", "x*y"},
      {"  x  ", "x"},
      {"x(x+1)", "x*(x + 1)"},
      // Messages.
      {"   ", "! the expression is missing or too long"},
      {"sin^2(x", "! cannot read the expression 'sin^2(x'"},
      {"theta", "! unknown name 'theta' (this capability uses x, y, z, t)"},
      {"x2", "! unknown name 'x2' (this capability uses x, y, z, t)"},
      {"x (x+1)", "! unsupported syntax in 'x (x+1)'"},
      {"2 3", "! cannot read the expression '2 3'"},
      {"pi r", "! cannot read the expression 'pi r'"},
      {"pi*r", "! unknown name 'r' (this capability uses x, y, z, t)"},
      {"1/0", "! division by zero in the expression"},
      {"1/(x-x)", "! division by zero in the expression"},
      {"0^(-1)", "! the expression is undefined"},
      {"2^65", "! exponents are limited to 64 in size"},
      {"x^-65", "! exponents are limited to 64 in size"},
      {"x,y", "! unsupported syntax in 'x,y'"},
      {"x==1", "! unsupported syntax in 'x==1'"},
      {"abs(x)", "! unsupported syntax in 'abs(x)'"},
      {"Abs(x)", "! unsupported syntax in 'Abs(x)'"},
      {"log(x, 2)", "! unsupported syntax in 'log(x, 2)'"},
      {"sin(x=1)", "! unsupported syntax in 'sin(x=1)'"},
      {"1e999", "! unsupported syntax in '1e999'"},
      {"X", "! unknown name 'X' (this capability uses x, y, z, t)"},
  };
  // Compares the printed expression, or "! " and the message.
  for (const auto& c : cases) EXPECT_EQ(read(c.text), c.want) << c.text;
}

TEST(MathText, Limits) {
  // 145 + 3 + 152 = 300 characters are accepted with the spaces counted, and one more space makes
  // the text too long.
  std::string at300 = std::string(145, ' ') + "x+1" + std::string(152, ' ');
  EXPECT_EQ(read(at300), "x + 1");
  EXPECT_EQ(read(at300 + " "), "! the expression is missing or too long");
  // Forty terms weigh 158, forty-one 162.
  std::string sum = "x";
  for (int i = 1; i < 40; ++i) sum += "+x";
  EXPECT_EQ(read(sum), "40*x");
  // So the complexity bound lies at or above 158 and below 162.
  EXPECT_EQ(read(sum + "+x"), "! the expression is too complex");
  // Exact powers past the runtime's size bound are refused at once.
  EXPECT_EQ(read("((2^64)^64)^64").size(), 78914u) << "2**262144 is still exact";
  // One more power of 64 is refused as too complex instead of being computed.
  EXPECT_EQ(read("(((2^64)^64)^64)^64"), "! the expression is too complex");
  EXPECT_EQ(read("((((2^64)^64)^64)^64)^64 + x"), "! the expression is too complex");
  // A fifth function power is not rewritten.
  EXPECT_EQ(read("sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)"), "4*sin(x)**2");
  // With the fifth function power the text is no longer rewritten, and "sin" is then read as a
  // name.
  EXPECT_EQ(read("sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)"),
            "! unknown name 'sin' (this capability uses x, y, z, t)");
}

// The report is a JSON object. evalf is null for the expression that contains x, diff appears only
// when a variable is given, and a failure gives just the message.
TEST(MathText, Report) {
  EXPECT_EQ(math_text_report("2x^2 + 3sin(x)", "x"),
            R"j({"expr":"2*x**2 + 3*sin(x)","evalf":null,"diff":"4*x + 3*cos(x)"})j");
  EXPECT_EQ(math_text_report("pi/4", std::nullopt), R"j({"expr":"pi/4","evalf":0.7853981633974483})j");
  EXPECT_EQ(math_text_report("1/0", "x"), R"j({"message":"division by zero in the expression"})j");
}
