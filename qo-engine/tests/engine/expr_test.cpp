/*
 * Tests the expression engine end to end. It covers decoding JSON-encoded trees into ExprNode,
 * complex evaluation with named symbol values, first-order rounding-error bounds and certainty,
 * log10 magnitude, reliability and sign estimates, and Python-style JSON text for messages. The
 * helpers node and eval_ok record a nonfatal gtest failure instead of aborting and return a
 * placeholder result, so table loops keep running. show flattens a decoded tree into a compact
 * string, so structure can be compared as text. Most tests are tables of JSON input and expected
 * output, checked row by row.
 */
#include "qo/engine/expr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "test_support.h"

using qo::Cx;
using qo::ExprNode;
using qo::ExprValues;
using qo::Json;

namespace {

// Used both as a symbol value and as the expected result of overflowing evaluations.
constexpr double kInf = std::numeric_limits<double>::infinity();

using qo::test_support::parse_ok;

// On a decode error this records a failure naming the error and the input, then returns the number
// 0. The caller can still proceed, and its own expectation on that node will normally fail as
// well.
ExprNode node(std::string_view text) {
  auto r = qo::decode_expr(parse_ok(text));
  if (!r) {
    ADD_FAILURE() << "decode failed: " << r.error() << ": " << text;
    return ExprNode::number(0);
  }
  return *r;
}

std::string num_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// A compact picture of a tree, for comparing decoded structure.
std::string show(const ExprNode& n) {
  // Joins the children's shapes with bare commas. An empty child list gives an empty string, so an
  // empty sum shows as +().
  auto list = [](const std::vector<ExprNode>& v) {
    std::string s;
    for (const auto& c : v) {
      if (!s.empty()) s += ",";
      s += show(c);
    }
    return s;
  };
  // Leaf kinds print their stored fields: a and b for Rational and Complex. Sum, Product and Power
  // print an operator symbol followed by their children.
  switch (n.kind) {
    case ExprNode::Kind::Number: return num_text(n.a);
    case ExprNode::Kind::Rational: return "q(" + num_text(n.a) + "/" + num_text(n.b) + ")";
    case ExprNode::Kind::Complex: return "c(" + num_text(n.a) + "," + num_text(n.b) + ")";
    case ExprNode::Kind::Symbol: return n.name;
    case ExprNode::Kind::Sum: return "+(" + list(n.children) + ")";
    case ExprNode::Kind::Product: return "*(" + list(n.children) + ")";
    case ExprNode::Kind::Power: return "^(" + list(n.children) + ")";
    case ExprNode::Kind::Function:
      // The lower LambertW branch is tagged [-1] so it prints differently from the principal
      // branch. Both keep the branch argument as a child, as in LambertW[-1](x,-1).
      return std::string(qo::expr_func_name(n.func)) + (n.func == qo::ExprFunc::LambertWm1 ? "[-1]" : "") + "(" +
             list(n.children) + ")";
  }
  // Fallback for a kind value that the switch does not handle.
  return "?";
}

// Evaluates with no symbol values unless some are given. On error it records a failure and returns
// a default-constructed Cx.
Cx eval_ok(const ExprNode& n, const ExprValues& values = {}) {
  auto r = qo::eval_expr(n, values);
  if (!r) {
    ADD_FAILURE() << "eval failed: " << r.error();
    return {};
  }
  return *r;
}

}  // namespace

// ---- Decoding ---------------------------------------------------------------

TEST(ExprDecode, Nodes) {
  // Rows show the decoder's key priority: "n" wins over "s" and over a function, and a non-string
  // "k" is passed over in favour of "s". Rational and complex parts default to 0, with a rational
  // denominator of 1, whenever an entry is missing, not a number or not finite: [1e999, 1e999]
  // gives q(0/1). A power with three children keeps the last two. Decoding does not check function
  // argument counts. The LambertW branch -1 or -1.0 selects the lower branch, while 0 and -0 stay
  // principal.
  struct Case {
    const char* json;
    const char* shape;
  } cases[] = {
      {R"({"n": 1.5})", "1.5"},
      {R"({"n": -0.0})", "-0"},
      {R"({"n": 0.1})", "0.10000000000000001"},
      {R"({"n": 1e-400})", "0"},
      {R"({"k": "e"})", "2.7182818284590451"},
      {R"({"k": "pi"})", "3.1415926535897931"},
      {R"({"k": 3, "s": "x"})", "x"},
      {R"({"n": 1, "s": "x"})", "1"},
      {R"({"q": [1, 3]})", "q(1/3)"},
      {R"({"q": [1, 0]})", "q(1/0)"},
      {R"({"q": [1, "x"]})", "q(1/1)"},
      {R"({"q": ["x", 2]})", "q(0/2)"},
      {R"({"q": [1e999, 1e999]})", "q(0/1)"},
      {R"({"q": [2]})", "q(2/1)"},
      {R"({"q": []})", "q(0/1)"},
      {R"({"c": [2, -3]})", "c(2,-3)"},
      {R"({"c": [2]})", "c(2,0)"},
      {R"({"c": [null, true]})", "c(0,0)"},
      {R"({"s": "P_a O2"})", "P_a O2"},
      {R"({"+": []})", "+()"},
      {R"({"+": [{"s": "a"}, {"n": 2}]})", "+(a,2)"},
      {R"({"*": [{"s": "a"}, {"+": [{"n": 1}, {"s": "b"}]}]})", "*(a,+(1,b))"},
      {R"({"^": [{"s": "a"}, {"s": "b"}, {"n": 3}]})", "^(b,3)"},
      {R"({"^": [{"s": "x"}, {"q": [1, 2]}]})", "^(x,q(1/2))"},
      {R"({"f": "sin", "a": []})", "sin()"},
      {R"({"f": "log1p", "a": [{"s": "x"}]})", "log1p(x)"},
      {R"({"f": "Abs", "a": [{"s": "x"}, {"s": "y"}]})", "Abs(x,y)"},
      {R"({"f": "LambertW", "a": [{"s": "x"}]})", "LambertW(x)"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0}]})", "LambertW(x,0)"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1}]})", "LambertW[-1](x,-1)"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1.0}]})", "LambertW[-1](x,-1)"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -0.0}]})", "LambertW(x,-0)"},
      {R"({"f": "exp", "a": [{"s": "x"}], "n": 2})", "2"},
  };
  // ASSERT stops at the first row that fails to decode, because show would otherwise read an
  // unusable node.
  for (const auto& c : cases) {
    auto r = qo::decode_expr(parse_ok(c.json));
    ASSERT_TRUE(r.ok()) << c.json << ": " << r.error();
    EXPECT_EQ(show(*r), c.shape) << c.json;
  }
}

// -0.0 compares equal to 0, so only signbit can show that the sign survived decoding.
TEST(ExprDecode, NegativeZeroKeepsItsSign) {
  ExprNode n = node(R"({"n": -0.0})");
  EXPECT_TRUE(std::signbit(n.a));
}

// An infinite number is rejected as a bad number, while the underflow 1e-400 is accepted as 0.
// Constant and function names are matched case-sensitively, and a non-string function name leaves
// the name in the message empty. A function needs both "f" and "a". LambertW takes one or two
// arguments, and its branch must be a finite number node equal to 0 or -1. Rejected branches are
// printed in plain decimal: 1e20 appears as 100000000000000000000.
TEST(ExprDecode, Failures) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {"null", "an expression node must be an object"},
      {"[1]", "an expression node must be an object"},
      {"2", "an expression node must be an object"},
      {R"({"n": 1e400})", "bad number"},
      {R"({"n": -1e400})", "bad number"},
      {R"({"n": "1"})", "bad number"},
      {R"({"n": null})", "bad number"},
      {R"({"k": "tau"})", "unknown constant tau"},
      {R"({"k": "E"})", "unknown constant E"},
      {R"({"q": "1/2"})", "unknown expression node"},
      {R"({"c": "1+2j"})", "bad complex"},
      {R"({"s": 1})", "bad symbol"},
      {R"({"+": {"n": 1}})", "bad list"},
      {R"({"*": null})", "bad list"},
      {R"({"^": 2})", "bad list"},
      {R"({"^": [{"n": 2}]})", "bad power"},
      {R"({"^": []})", "bad power"},
      {R"({"^": [{"n": 2}, {"z": 1}]})", "unknown expression node"},
      {R"({"+": [{"n": 1}, {"k": "tau"}, {"s": 3}]})", "unknown constant tau"},
      {R"({"f": "sqrt", "a": [{"s": "x"}]})", "unsupported function sqrt"},
      {R"({"f": "Sin", "a": [{"s": "x"}]})", "unsupported function Sin"},
      {R"({"f": 3, "a": [{"s": "x"}]})", "unsupported function "},
      {R"({"f": "sin"})", "unknown expression node"},
      {R"({"a": [{"s": "x"}]})", "unknown expression node"},
      {R"({"f": "sin", "a": {"s": "x"}})", "bad list"},
      {R"({"f": "sin", "a": [{"s": 1}]})", "bad symbol"},
      {R"({"f": "LambertW", "a": []})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": {"s": "x"}})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0}, {"n": 0}]})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": "0"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"s": "k"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, 0]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1e999}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1}]})", "unsupported LambertW branch 1"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -2}]})", "unsupported LambertW branch -2"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0.5}]})", "unsupported LambertW branch 0.5"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1e20}]})", "unsupported LambertW branch 100000000000000000000"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1.25e-7}]})", "unsupported LambertW branch -0.000000125"},
      {R"({"f": "LambertW", "a": [{"s": 1}, {"n": 0}]})", "bad symbol"},
      {"{}", "unknown expression node"},
      {R"({"x": 1})", "unknown expression node"},
  };
  // The exact message text is part of the contract, so each error string is compared verbatim.
  for (const auto& c : cases) {
    auto r = qo::decode_expr(parse_ok(c.json));
    ASSERT_FALSE(r.ok()) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

// decode_expr_array rejects anything that is not an array.
TEST(ExprDecode, Lists) {
  auto ok = qo::decode_expr_array(parse_ok(R"([{"n": 1}, {"s": "x"}])"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->size(), 2u);
  EXPECT_EQ(qo::decode_expr_array(parse_ok(R"({"n": 1})")).error(), "bad list");
  // The first failing item wins; later items are not looked at.
  EXPECT_EQ(qo::decode_expr_array(parse_ok(R"([{"n": 1}, {"s": 2}, 7])")).error(), "bad symbol");

  // expr_list_at gives the same "expected a list" error for a key holding a non-array and for a
  // missing key.
  Json obj = parse_ok(R"({"terms": [{"n": 1}], "bad": {"n": 1}})");
  auto terms = qo::expr_list_at(obj, "terms");
  ASSERT_TRUE(terms.ok());
  EXPECT_EQ(terms->size(), 1u);
  EXPECT_EQ(qo::expr_list_at(obj, "bad").error(), "expected a list");
  EXPECT_EQ(qo::expr_list_at(obj, "missing").error(), "expected a list");
}

// ---- Evaluation ----------------------------------------------------------------

TEST(ExprEval, Values) {
  // Symbols take x = 3 and y = -3. Evaluation shows the following: an empty sum is 0 and an empty
  // product is 1. An integer exponent keeps a negative base real, so (-2)^3 = -8. A positive base
  // with exponent 1/3 gives exactly 2. A negative base with a fractional exponent gives the
  // principal complex root. 0^0 = 1 and 0^-0.5 is infinite. log(y^2) equals log(x^2) because both
  // squares are 9. log(-1) is i pi. A LambertW argument with imaginary part 1e-13 is treated as
  // real.
  struct Case {
    const char* json;
    double re, im;
    double tol;
  } cases[] = {
      {R"({"n": 2.5})", 2.5, 0, 0},
      {R"({"q": [1, 4]})", 0.25, 0, 0},
      {R"({"c": [1, -2]})", 1, -2, 0},
      {R"({"+": []})", 0, 0, 0},
      {R"({"*": []})", 1, 0, 0},
      {R"({"+": [{"s": "x"}, {"n": 2}, {"c": [0, 1]}]})", 5, 1, 0},
      {R"({"*": [{"c": [0, 1]}, {"c": [0, 1]}]})", -1, 0, 0},
      {R"({"*": [{"s": "x"}, {"n": 2}]})", 6, 0, 0},
      // Cube roots: real for a non-negative base, principal complex root else.
      {R"({"^": [{"n": 8}, {"q": [1, 3]}]})", 2, 0, 0},
      {R"({"^": [{"n": 8}, {"q": [-1, 3]}]})", 0.5, 0, 0},
      {R"({"^": [{"n": -8}, {"q": [1, 3]}]})", 1.0000000000000002, 1.7320508075688772, 1e-15},
      {R"({"^": [{"n": -8}, {"n": 2}]})", 64, 0, 0},
      {R"({"^": [{"n": -2}, {"n": 3}]})", -8, 0, 0},
      {R"({"^": [{"n": -8}, {"n": 0.5}]})", 1.7319121124709868e-16, 2.8284271247461903, 1e-15},
      {R"({"^": [{"n": 0}, {"n": 0.5}]})", 0, 0, 0},
      {R"({"^": [{"n": 0}, {"n": -0.5}]})", kInf, 0, 0},
      {R"({"^": [{"n": 0}, {"n": 0}]})", 1, 0, 0},
      {R"({"^": [{"n": 0}, {"c": [1, 1]}]})", 0, 0, 0},
      {R"({"^": [{"n": 2}, {"n": 10}]})", 1024, 0, 0},
      {R"({"^": [{"s": "x"}, {"q": [1, 2]}]})", std::sqrt(3.0), 0, 1e-15},
      {R"({"f": "log", "a": [{"^": [{"s": "x"}, {"n": 2}]}]})", 2.1972245773362196, 0, 1e-15},
      {R"({"f": "log", "a": [{"^": [{"s": "y"}, {"n": 2}]}]})", 2.1972245773362196, 0, 1e-15},
      {R"({"f": "log", "a": [{"n": -1}]})", 0, 3.141592653589793, 0},
      {R"({"f": "sin", "a": [{"c": [1, 2]}]})", 3.165778513216168, 1.9596010414216063, 1e-14},
      {R"({"f": "cos", "a": [{"c": [1, 2]}]})", 2.0327230070196656, -3.0518977991518, 1e-14},
      {R"({"f": "tan", "a": [{"c": [1, 2]}]})", 0.0338128260798967, 1.0147936161466335, 1e-14},
      {R"({"f": "tan", "a": [{"n": 0.5}]})", std::tan(0.5), 0, 1e-16},
      {R"({"f": "asin", "a": [{"n": 0.5}]})", std::asin(0.5), 0, 0},
      {R"({"f": "acos", "a": [{"n": 0.5}]})", std::acos(0.5), 0, 0},
      {R"({"f": "asin", "a": [{"c": [0.5, 0.5]}]})", 0.45227844715119064, 0.5306375309525178, 1e-14},
      {R"({"f": "acos", "a": [{"c": [0.5, 0.5]}]})", 1.1185178796437059, -0.5306375309525178, 1e-14},
      {R"({"f": "asin", "a": [{"n": 2}]})", 1.5707963267948966, -1.3169578969248166, 1e-14},
      {R"({"f": "acos", "a": [{"n": 2}]})", 0, 1.3169578969248166, 1e-14},
      {R"({"f": "atan", "a": [{"n": 1}]})", 0.7853981633974483, 0, 0},
      {R"({"f": "exp", "a": [{"n": 1}]})", 2.718281828459045, 0, 0},
      {R"({"f": "exp", "a": [{"c": [0, 3.141592653589793]}]})", -1, 1.2246467991473532e-16, 1e-15},
      {R"({"f": "expm1", "a": [{"n": 1e-10}]})", 1.00000000005e-10, 0, 1e-25},
      {R"({"f": "expm1", "a": [{"c": [0, 3.141592653589793]}]})", -2, 1.2246467991473532e-16, 1e-15},
      {R"({"f": "log1p", "a": [{"n": 1e-300}]})", 1e-300, 0, 0},
      {R"({"f": "log1p", "a": [{"n": -2}]})", 0, 3.141592653589793, 0},
      {R"({"f": "Abs", "a": [{"c": [3, -4]}]})", 5, 0, 0},
      {R"({"f": "sinh", "a": [{"c": [1, 5]}]})", std::sinh(1.0), 0, 1e-15},
      {R"({"f": "cosh", "a": [{"n": 0}]})", 1, 0, 0},
      {R"({"f": "tanh", "a": [{"n": 30}]})", 1, 0, 0},
      {R"({"f": "LambertW", "a": [{"n": 1}]})", 0.5671432904097838, 0, 1e-15},
      {R"({"f": "LambertW", "a": [{"n": -0.2}, {"n": -1}]})", -2.542641357773527, 0, 1e-14},
      {R"({"f": "LambertW", "a": [{"c": [1, 1e-13]}]})", 0.5671432904097838, 0, 1e-15},
  };
  // One map serves every row; rows that use no symbol ignore it.
  ExprValues values{{"x", 3.0}, {"y", -3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Cx v = eval_ok(node(c.json), values);
    // A tolerance of 0 demands bitwise-equal parts. Otherwise the tolerance is relative, scaled by
    // max(1, |expected|), so small values are compared absolutely.
    if (c.tol == 0) {
      EXPECT_EQ(v.re, c.re);
      EXPECT_EQ(v.im, c.im);
    } else {
      EXPECT_NEAR(v.re, c.re, c.tol * std::max(1.0, std::fabs(c.re)));
      EXPECT_NEAR(v.im, c.im, c.tol * std::max(1.0, std::fabs(c.im)));
    }
  }
}

// sin(2x) with x infinite gives NaN for the real part but +0 for the imaginary part. Likewise inf
// times 0 is NaN with an imaginary 0, exp(1000) overflows to inf with an imaginary 0, and the
// rational 1/0 evaluates to inf.
TEST(ExprEval, RealArgumentsStayReal) {
  // An infinite real factor must not turn into a NaN imaginary part.
  Cx v = eval_ok(node(R"({"f": "sin", "a": [{"*": [{"s": "x"}, {"n": 2}]}]})"), {{"x", kInf}});
  EXPECT_TRUE(std::isnan(v.re));
  EXPECT_EQ(v.im, 0.0);
  EXPECT_FALSE(std::signbit(v.im));
  Cx p = eval_ok(node(R"({"*": [{"s": "x"}, {"n": 0}]})"), {{"x", kInf}});
  EXPECT_TRUE(std::isnan(p.re));
  EXPECT_EQ(p.im, 0.0);
  Cx e = eval_ok(node(R"({"f": "exp", "a": [{"n": 1000}]})"));
  EXPECT_EQ(e.re, kInf);
  EXPECT_EQ(e.im, 0.0);
  Cx d = eval_ok(node(R"({"q": [1, 0]})"));
  EXPECT_EQ(d.re, kInf);
}

// When several symbols lack values, the first met in evaluation order is named: first before
// second, and b before e. Complex atan is refused. An imaginary part of 1e-11 is too large for
// LambertW, whereas 1e-13 passed in the values table. The rational 0/0 reaches LambertW as NaN.
// Functions decoded with no arguments fail only here, at evaluation.
TEST(ExprEval, Errors) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"s": "z"})", "no value for z"},
      {R"({"+": [{"s": "first"}, {"s": "second"}]})", "no value for first"},
      {R"({"*": [{"n": 1}, {"^": [{"s": "b"}, {"s": "e"}]}]})", "no value for b"},
      {R"({"f": "atan", "a": [{"c": [1, 1]}]})", "complex atan"},
      {R"({"f": "LambertW", "a": [{"c": [1, 1e-11]}]})", "LambertW of a complex number"},
      {R"({"f": "LambertW", "a": [{"n": -0.5}]})", "LambertW below -1/e has no real value"},
      {R"({"f": "LambertW", "a": [{"n": 0.1}, {"n": -1}]})", "the lower branch of LambertW is real only for -1/e <= x < 0"},
      {R"({"f": "LambertW", "a": [{"q": [0, 0]}]})", "LambertW of NaN"},
      {R"({"f": "sin", "a": []})", "sin needs an argument"},
      {R"({"f": "log", "a": []})", "log needs an argument"},
  };
  for (const auto& c : cases) {
    auto r = qo::eval_expr(node(c.json), {});
    ASSERT_FALSE(r.ok()) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

TEST(LambertW, Branches) {
  // The double nearest -1/e; both branches are expected to give -1 there.
  const double inv_e = -0.36787944117144233;  // -1/e as a float
  struct Case {
    double x;
    bool lower;
    double w;
  } cases[] = {
      {0, false, 0},
      {1, false, 0.5671432904097838},
      {10, false, 1.7455280027407},
      {1e-5, false, 9.99990000149997e-6},
      {1e300, false, 684.247208629761},
      {2.718281828459045, false, 1},
      {inv_e, false, -1},
      {inv_e, true, -1},
      {-0.2, true, -2.54264135777353},
      {-0.3678, true, -1.02092723940943},
      {-1e-300, true, -697.32277629546},
  };
  // Expected values are checked to a relative 1e-12, with an absolute floor of 1e-12 near zero.
  for (const auto& c : cases) {
    auto r = qo::lambert_w(c.x, c.lower);
    ASSERT_TRUE(r.ok()) << c.x << " " << c.lower << ": " << r.error();
    EXPECT_NEAR(*r, c.w, 1e-12 * std::max(1.0, std::fabs(c.w))) << c.x << " " << c.lower;
  }
  // Near the branch point the series is used without iteration; 1 + e x
  // carries the rounding of x itself, so the result is good to about 1e-12.
  EXPECT_NEAR(*qo::lambert_w(-0.36787944, false), -0.999920198484151446, 1e-11);
  EXPECT_NEAR(*qo::lambert_w(-0.36787944, true), -1.000079805761595721, 1e-11);
  // The principal branch maps inf to inf, while -inf counts as below -1/e. On the lower branch, 0
  // itself is outside the accepted range, as are positive arguments.
  EXPECT_EQ(*qo::lambert_w(kInf, false), kInf);
  EXPECT_EQ(qo::lambert_w(-0.5, false).error(), "LambertW below -1/e has no real value");
  EXPECT_EQ(qo::lambert_w(-0.5, true).error(), "LambertW below -1/e has no real value");
  EXPECT_EQ(qo::lambert_w(0.1, true).error(), "the lower branch of LambertW is real only for -1/e <= x < 0");
  EXPECT_EQ(qo::lambert_w(0, true).error(), "the lower branch of LambertW is real only for -1/e <= x < 0");
  EXPECT_EQ(qo::lambert_w(std::nan(""), false).error(), "LambertW of NaN");
  EXPECT_EQ(qo::lambert_w(-kInf, false).error(), "LambertW below -1/e has no real value");
}

// Instead of fixed values, this checks that w e^w reproduces x, to a relative 1e-13 on the
// principal branch and 1e-12 on the lower one. Lower-branch results must also lie below -1.
TEST(LambertW, SolvesItsEquationAcrossTheRange) {
  for (double x : {-0.36, -0.3, -0.1, -1e-8, 1e-8, 0.5, 2.9, 3.1, 50.0, 1e6, 1e100}) {
    auto w = qo::lambert_w(x, false);
    ASSERT_TRUE(w.ok()) << x;
    EXPECT_NEAR(*w * std::exp(*w), x, std::fabs(x) * 1e-13) << x;
  }
  for (double x : {-0.36, -0.3, -0.1, -1e-3, -1e-8, -1e-100}) {
    auto w = qo::lambert_w(x, true);
    ASSERT_TRUE(w.ok()) << x;
    EXPECT_LT(*w, -1.0) << x;
    EXPECT_NEAR(*w * std::exp(*w), x, std::fabs(x) * 1e-12) << x;
  }
}

// With 1e308 in both parts the squares would overflow a double, and with the subnormals 3e-320 and
// 4e-320 they would underflow to zero. Yet the expected results are exact. An infinite part yields
// inf even when the other part is NaN, while NaN with a finite part stays NaN.
TEST(ComplexFunctions, AbsWithoutOverflowOrUnderflow) {
  const double nan = std::nan("");
  struct Case {
    double a, b, expect;
  } cases[] = {
      {3, 4, 5},
      {-3, 4, 5},
      {0, -2.5, 2.5},
      {0, 0, 0},
      {1e300, 1e300, 1.4142135623730952e+300},
      {1e-300, 1e-300, 1.414213562373095e-300},
      {3e-320, 4e-320, 5e-320},
      {1e308, 1e308, 1.4142135623730951e308},
      {1, 1e-30, 1},
      {kInf, nan, kInf},
      {nan, -kInf, kInf},
  };
  for (const auto& c : cases) EXPECT_EQ(qo::cx_abs({c.a, c.b}), c.expect) << c.a << " " << c.b;
  EXPECT_TRUE(std::isnan(qo::cx_abs({nan, 1})));
}

// A zero base to a complex power gives 0 when the exponent's real part is positive and NaN when it
// is negative. A zero base to a negative real power gives inf. i^2 is only near -1 because the
// power goes through complex arithmetic.
TEST(ComplexFunctions, PowCases) {
  const double nan = std::nan("");
  EXPECT_EQ(qo::cx_pow({2, 0}, {0.5, 0}).re, std::sqrt(2.0));
  EXPECT_EQ(qo::cx_pow({-2, 0}, {3, 0}).re, -8);
  EXPECT_EQ(qo::cx_pow({0, 0}, {-1, 0}).re, kInf);
  EXPECT_EQ(qo::cx_pow({0, 0}, {2, 3}).re, 0);
  EXPECT_TRUE(std::isnan(qo::cx_pow({0, 0}, {-2, 3}).re));
  Cx i2 = qo::cx_pow({0, 1}, {2, 0});
  EXPECT_NEAR(i2.re, -1, 1e-15);
  EXPECT_NEAR(i2.im, 0, 1e-15);
  EXPECT_TRUE(std::isnan(qo::cx_pow({nan, 0}, {2, 0}).re));
}

// ---- Error bounds and magnitudes ------------------------------------------------

TEST(ErrorBounds, FirstOrderBounds) {
  // u is the double machine epsilon, 2^-52.
  const double u = 2.220446049250313e-16;
  // The expected bounds are written out as formulas. A number or symbol contributes |v|u (x = 4
  // gives 4u). A sum adds its terms' bounds plus (sum of |terms|)u, so 1 + 2 gives 6u. A product
  // uses (u + sum of e_i/|v_i|) times |product|, so 2 * 3 gives 18u. A power of x = 4 by 2 adds
  // (e_exp ln|b| + e_b exp/|b|)|v| to 16u. A function adds |f'| times its argument bound plus
  // 2u|v|.
  struct Case {
    const char* json;
    double bound;
  } cases[] = {
      {R"({"n": 2})", 2 * u},
      {R"({"q": [1, 2]})", 0.5 * u},
      {R"({"c": [3, 4]})", 5 * u},
      {R"({"s": "x"})", 4 * u},
      {R"({"+": []})", 0},
      {R"({"*": []})", u},
      {R"({"+": [{"n": 1}, {"n": 2}]})", (1 + 2) * u + (1 + 2) * u},
      {R"({"*": [{"n": 2}, {"n": 3}]})", (u + 2 * u / 2 + 3 * u / 3) * 6},
      // A zero factor contributes its bound times the others.
      {R"({"*": [{"n": 0}, {"s": "x"}]})", 0 + u * 0},
      {R"({"*": [{"+": [{"n": 1}, {"n": -1}]}, {"s": "x"}]})", (2 * u + 2 * u) * 4},
      {R"({"^": [{"s": "x"}, {"n": 2}]})", 16 * u + (2 * u * std::log(4.0) + 4 * u * 2 / 4) * 16},
      {R"({"f": "exp", "a": [{"n": 0}]})", 1 * 0 + 1 * 4.440892098500626e-16},
      {R"({"f": "sin", "a": [{"n": 0}]})", 0},
  };
  // With x = 4, the symbol's own bound is 4u.
  ExprValues values{{"x", 4.0}};
  for (const auto& c : cases) {
    auto r = qo::eval_formula(node(c.json), values);
    ASSERT_TRUE(r.ok()) << c.json << ": " << r.error();
    EXPECT_DOUBLE_EQ(r->bound, c.bound) << c.json;
  }
}

// 0.1 + 0.2 - 0.3 leaves about 5.55e-17. Its bound, the terms' 0.6u plus 0.6u from the sum, is
// larger than that value, so value_certain reports false. value_certain is also false for a
// missing symbol and for exp(1000), which overflows. It is true for an exact zero product, whose
// value and bound are both 0.
TEST(ErrorBounds, CancellationLeavesNothingCertain) {
  ExprNode n = node(R"({"+": [{"n": 0.1}, {"n": 0.2}, {"n": -0.3}]})");
  auto r = qo::eval_formula(n, {});
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r->value.re, 5.551115123125783e-17, 1e-30);
  EXPECT_NEAR(r->bound, 0.6 * 2.220446049250313e-16 * 2, 1e-20);
  EXPECT_GT(r->bound, std::fabs(r->value.re));
  EXPECT_FALSE(qo::value_certain(n, {}));
  EXPECT_TRUE(qo::value_certain(node(R"({"+": [{"n": 0.1}, {"n": 0.2}]})"), {}));
  EXPECT_TRUE(qo::value_certain(node(R"({"*": [{"n": 0}, {"n": 3}]})"), {}));
  EXPECT_FALSE(qo::value_certain(node(R"({"s": "missing"})"), {}));
  EXPECT_FALSE(qo::value_certain(node(R"({"f": "exp", "a": [{"n": 1000}]})"), {}));
}

TEST(ErrorBounds, PowerOfAPossiblyZeroBase) {
  ExprNode inv = node(R"({"^": [{"s": "x"}, {"n": -1}]})");
  // 1/x at exactly 0 has an infinite bound, while at 1e-300 the bound stays finite.
  auto at_zero = qo::eval_formula(inv, {{"x", 0.0}});
  ASSERT_TRUE(at_zero.ok());
  EXPECT_EQ(at_zero->bound, kInf);
  auto tiny = qo::eval_formula(inv, {{"x", 1e-300}});
  ASSERT_TRUE(tiny.ok());
  EXPECT_TRUE(std::isfinite(tiny->bound));
  // A zero base with an uncertain value: e_b^max(Re x, 0) is added.
  auto zero_base = qo::eval_formula(node(R"({"^": [{"+": [{"n": 1}, {"n": -1}]}, {"n": 2}]})"), {});
  ASSERT_TRUE(zero_base.ok());
  // The base 1 + -1 has bound u + u + 2u = 4u, so squaring gives (4u)^2.
  EXPECT_DOUBLE_EQ(zero_base->bound, std::pow(4 * 2.220446049250313e-16, 2));
}

TEST(ErrorBounds, SingularitiesAreCapped) {
  // asin(1) with an argument bound of about 1e-16 is capped at sqrt(2 e_a).
  ExprNode n = node(R"({"f": "asin", "a": [{"+": [{"n": 0.5}, {"n": 0.5}]}]})");
  auto r = qo::eval_formula(n, {});
  ASSERT_TRUE(r.ok());
  // ea is the bound of the argument 0.5 + 0.5: 0.5u from each term plus 1u from the sum. The added
  // (pi/2)(2u) term is the function's own rounding.
  double ea = 2 * 2.220446049250313e-16;
  EXPECT_DOUBLE_EQ(r->bound, std::sqrt(2 * ea) + 1.5707963267948966 * 4.440892098500626e-16);
  // LambertW at the branch point: capped at sqrt(2e e_a).
  ExprNode w = node(R"({"f": "LambertW", "a": [{"s": "x"}]})");
  auto rw = qo::eval_formula(w, {{"x", -0.36787944117144233}});
  ASSERT_TRUE(rw.ok());
  // ew is the symbol's bound |x|u. The final 1 * 2u is the result's own rounding, since |W| = 1
  // there.
  double ew = 0.36787944117144233 * 2.220446049250313e-16;
  EXPECT_DOUBLE_EQ(rw->bound, std::sqrt(5.43656365691809 * ew) + 1 * 4.440892098500626e-16);
}

// Evaluation errors come back through eval_formula unchanged, with the same messages eval_expr
// gives.
TEST(ErrorBounds, FailuresPassThrough) {
  EXPECT_EQ(qo::eval_formula(node(R"({"+": [{"s": "a"}, {"s": "b"}]})"), {}).error(), "no value for a");
  EXPECT_EQ(qo::eval_formula(node(R"({"f": "atan", "a": [{"c": [0, 1]}]})"), {}).error(), "complex atan");
  EXPECT_EQ(qo::eval_formula(node(R"({"f": "tan", "a": []})"), {}).error(), "tan needs an argument");
}

// Magnitudes are known even where the double would overflow: exp(800) gives 800/ln 10 = 347.44,
// 10^400 gives 400, and 10^400 * 10^-500 gives -100. Adding 1 to 10^400 leaves 400, but 10^400 +
// 10^390 and 10^400 + 10^400 give none. Zero, a complex exponent or exp argument, a missing symbol
// and sin(0) also give none.
TEST(Magnitudes, Log10Magnitude) {
  struct Case {
    const char* json;
    std::optional<double> mag;
  } cases[] = {
      {R"({"n": 1000})", 3},
      {R"({"n": 0})", std::nullopt},
      {R"({"f": "exp", "a": [{"n": 800}]})", 347.43558552260146},
      {R"({"^": [{"n": 10}, {"n": 400}]})", 400},
      {R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"n": 1}]})", 400},
      {R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"^": [{"n": 10}, {"n": 390}]}]})", std::nullopt},
      {R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"^": [{"n": 10}, {"n": 400}]}]})", std::nullopt},
      {R"({"*": [{"^": [{"n": 10}, {"n": 400}]}, {"^": [{"n": 10}, {"n": -500}]}]})", -100},
      {R"({"*": []})", 0},
      {R"({"^": [{"n": 10}, {"c": [2, 1]}]})", std::nullopt},
      {R"({"^": [{"s": "missing"}, {"n": 2}]})", std::nullopt},
      {R"({"f": "exp", "a": [{"c": [800, 1]}]})", std::nullopt},
      {R"({"f": "sin", "a": [{"n": 0}]})", std::nullopt},
  };
  // ASSERT on presence first, because dereferencing an empty optional would be undefined.
  for (const auto& c : cases) {
    auto m = qo::log10_magnitude(node(c.json), {});
    ASSERT_EQ(m.has_value(), c.mag.has_value()) << c.json;
    if (m) {
      EXPECT_NEAR(*m, *c.mag, 1e-9) << c.json;
    }
  }
  // For a number node this is log10 of its value, so 1e-5 gives exactly -5 and the smallest
  // subnormal gives about -323.3. The overflowing power 10^400 gives none.
  EXPECT_EQ(*qo::leaf_log10_magnitude(node(R"({"n": 1e-5})"), {}), -5);
  EXPECT_FALSE(qo::leaf_log10_magnitude(node(R"({"^": [{"n": 10}, {"n": 400}]})"), {}).has_value());
  EXPECT_NEAR(*qo::leaf_log10_magnitude(node(R"({"n": 5e-324})"), {}), -323.3062153431158, 1e-9);
}

TEST(Magnitudes, Reliability) {
  // Overflowing exp and power nodes count as reliable, as does a sum dominated by one such term.
  EXPECT_TRUE(qo::magnitude_reliable(node(R"({"f": "exp", "a": [{"n": 800}]})"), {}));
  EXPECT_TRUE(qo::magnitude_reliable(node(R"({"^": [{"n": 10}, {"n": 400}]})"), {}));
  EXPECT_TRUE(qo::magnitude_reliable(node(R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"n": 1}]})"), {}));
  EXPECT_TRUE(qo::magnitude_reliable(node(R"({"*": []})"), {}));
  // A sum that is not certain counts when its magnitude is known and its terms
  // are reliable; a sum that cancels to exactly 0 has no magnitude.
  EXPECT_TRUE(qo::magnitude_reliable(node(R"({"+": [{"n": 0.1}, {"n": 0.2}, {"n": -0.3}]})"), {}));
  EXPECT_FALSE(qo::magnitude_reliable(node(R"({"+": [{"n": 1}, {"n": -1}]})"), {}));
  // The cancelling 1 - 1 does not matter here, because the reliable term exp(1e20) dominates the
  // sum.
  EXPECT_TRUE(qo::magnitude_reliable(node(R"({"+": [{"n": 1}, {"n": -1}, {"f": "exp", "a": [{"n": 1e20}]}]})"), {}));
  // The exp argument 1e20 - 1e20 + 800 carries a bound from the 1e20 terms, so this sum is
  // rejected. The missing symbol below makes a product unreliable.
  EXPECT_FALSE(qo::magnitude_reliable(node(R"({"+": [{"n": 1}, {"f": "exp", "a": [{"+": [{"n": 1e20}, {"n": -1e20}, {"n": 800}]}]}]})"), {}));
  // An exponent with a bound of more than half a decade.
  ExprNode big_exp = node(R"({"f": "exp", "a": [{"+": [{"n": 1e20}, {"n": -1e20}, {"n": 800}]}]})");
  EXPECT_FALSE(qo::magnitude_reliable(big_exp, {}));
  EXPECT_FALSE(qo::magnitude_reliable(node(R"({"*": [{"n": 2}, {"s": "missing"}]})"), {}));
}

// Signs are found even for values that overflow. (-2)^1001 is negative and (-2)^1000 positive,
// while a fractional power of a negative base has no sign and one of a positive base is positive.
// A sum takes the sign of its dominant term, so 1 - 10^400 is -1. Zero, a sum whose terms cancel
// exactly and a complex number give none.
TEST(Magnitudes, SignEstimate) {
  struct Case {
    const char* json;
    std::optional<double> sign;
  } cases[] = {
      {R"({"n": -3})", -1},
      {R"({"n": 0})", std::nullopt},
      {R"({"^": [{"n": -2}, {"n": 1001}]})", -1},
      {R"({"^": [{"n": -2}, {"n": 1000}]})", 1},
      {R"({"^": [{"n": -2}, {"n": 1000.5}]})", std::nullopt},
      {R"({"^": [{"n": 2}, {"n": 1000.5}]})", 1},
      {R"({"f": "exp", "a": [{"n": 1000}]})", 1},
      {R"({"*": [{"n": -1}, {"f": "exp", "a": [{"n": 1000}]}]})", -1},
      {R"({"*": []})", 1},
      {R"({"+": [{"n": 1}, {"*": [{"n": -1}, {"^": [{"n": 10}, {"n": 400}]}]}]})", -1},
      {R"({"+": [{"n": 2}, {"n": -3}]})", -1},
      {R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"*": [{"n": -1}, {"^": [{"n": 10}, {"n": 400}]}]}]})", std::nullopt},
      {R"({"c": [1, 1]})", std::nullopt},
  };
  // Presence is asserted before the sign is compared, so an unexpected empty result stops the
  // test.
  for (const auto& c : cases) {
    auto s = qo::sign_estimate(node(c.json), {});
    ASSERT_EQ(s.has_value(), c.sign.has_value()) << c.json;
    if (s) {
      EXPECT_EQ(*s, *c.sign) << c.json;
    }
  }
}

// contains_log1p searches the whole tree, through power exponents, products, sums and function
// arguments. log(1 + x) does not count.
TEST(Magnitudes, ContainsLog1p) {
  EXPECT_TRUE(qo::contains_log1p(node(R"({"f": "log1p", "a": [{"s": "x"}]})")));
  EXPECT_TRUE(qo::contains_log1p(node(R"({"^": [{"n": 2}, {"*": [{"f": "log1p", "a": [{"n": 1}]}]}]})")));
  EXPECT_TRUE(qo::contains_log1p(node(R"({"f": "exp", "a": [{"+": [{"f": "log1p", "a": [{"n": 1}]}]}]})")));
  EXPECT_FALSE(qo::contains_log1p(node(R"({"f": "log", "a": [{"+": [{"n": 1}, {"s": "x"}]}]})")));
}

// ---- JSON values in messages ---------------------------------------------------

TEST(ValuesText, PythonRepr) {
  // Text follows Python's repr: None, True and False, single-quoted strings, and double quotes for
  // a string that contains a single quote. A newline is escaped. Integers in the signed 64-bit
  // range stay exact, and 2^63 turns into a float. Floats keep a trailing .0, and exponent form is
  // used from 1e16 upward and below 1e-4. Overflowing literals show as nan. Object keys keep their
  // input order.
  struct Case {
    const char* json;
    const char* text;
  } cases[] = {
      {R"([1, 2.5, "a", null, true])", "[1, 2.5, 'a', None, True]"},
      {R"({"x": [1]})", "{'x': [1]}"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"false", "False"},
      {"1e400", "nan"},
      {"-1e400", "nan"},
      {"10", "10"},
      {"10.0", "10.0"},
      {"-0", "0"},
      {"-0.0", "-0.0"},
      {"1e2", "100.0"},
      {"1E16", "1e+16"},
      {"0.00001", "1e-05"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775808", "9.223372036854776e+18"},
      {R"("it's")", "\"it's\""},
      {R"("a\nb")", "'a\\nb'"},
      {R"({"b": {"a": [true, {}]}, "a": "x"})", "{'b': {'a': [True, {}]}, 'a': 'x'}"},
  };
  for (const auto& c : cases) EXPECT_EQ(qo::values_text(parse_ok(c.json)), c.text) << c.json;
  // map_entry_text quotes the key and reformats the value, so 2.50 becomes 2.5.
  EXPECT_EQ(qo::map_entry_text("dose", parse_ok("2.50")), "'dose': 2.5");
}
