// Formula trees of the knowledge pack: decoding from their JSON nodes, exact
// evaluation in complex floating point (with Lambert W), first-order error
// bounds and decimal magnitude estimates; and the Python-like text of JSON
// values shown in messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qo/runtime/json.h"
#include "qo/engine/units.h"  // TextResult, TextError

namespace qo {

enum class ExprFunc : std::uint8_t {
  Sin,
  Cos,
  Tan,
  Asin,
  Acos,
  Atan,
  Exp,
  Expm1,
  Log,
  Log1p,
  Abs,
  Sinh,
  Cosh,
  Tanh,
  LambertW,     // principal branch W0
  LambertWm1,   // lower branch W-1
};

// The "f" text of a function code ("LambertW" for both branches).
std::string_view expr_func_name(ExprFunc f);

// A decoded formula tree; a node owns its children.
struct ExprNode {
  enum class Kind : std::uint8_t { Number, Rational, Complex, Symbol, Sum, Product, Power, Function };

  Kind kind = Kind::Number;
  // Number: a. Rational: a / b (numerator, denominator). Complex: a + b i.
  double a = 0.0;
  double b = 0.0;
  std::string name;               // Symbol
  ExprFunc func = ExprFunc::Sin;  // Function
  // Sum: terms. Product: factors. Power: {base, exponent}. Function: arguments
  // (a LambertW with an explicit branch keeps the branch Number second).
  std::vector<ExprNode> children;

  static ExprNode number(double v);
  static ExprNode rational(double num, double den);
  static ExprNode complex(double re, double im);
  static ExprNode symbol(std::string name);
  static ExprNode sum(std::vector<ExprNode> terms);
  static ExprNode product(std::vector<ExprNode> factors);
  static ExprNode power(ExprNode base, ExprNode exponent);
  static ExprNode function(ExprFunc f, std::vector<ExprNode> args);

  const ExprNode& base() const { return children[0]; }
  const ExprNode& exponent() const { return children[1]; }
};

// ---- Decoding -------------------------------------------------------------

// One node. Failures: "an expression node must be an object", "bad number",
// "unknown constant {}", "bad complex", "bad symbol", "bad list", "bad power",
// "unsupported function {}", "bad LambertW arguments", "bad LambertW branch",
// "unsupported LambertW branch {}", "unknown expression node".
TextResult<ExprNode> decode_expr(const Json& node);
// Items in order; the first failing item's error.
TextResult<std::vector<ExprNode>> decode_expr_list(const JsonArray& items);
// decode_expr_list over an array; "bad list" for anything else.
TextResult<std::vector<ExprNode>> decode_expr_array(const Json& value);
// decode_expr_list over the array member `key` of an object; "expected a list"
// when the member is missing or not an array.
TextResult<std::vector<ExprNode>> expr_list_at(const Json& object, std::string_view key);

// ---- Evaluation -----------------------------------------------------------

struct Cx {
  double re = 0.0;
  double im = 0.0;
};

// Symbol values (always real).
using ExprValues = std::unordered_map<std::string, double>;

// The value of a tree. Failures: "no value for {}", "complex atan",
// "LambertW of a complex number", the texts of lambert_w, and
// "{} needs an argument" for a function node without arguments.
TextResult<Cx> eval_expr(const ExprNode& node, const ExprValues& values);

// W0 (lower false, x >= -1/e) or W-1 (lower true, -1/e <= x < 0).
// Failures: "LambertW of NaN", "LambertW below -1/e has no real value",
// "the lower branch of LambertW is real only for -1/e <= x < 0",
// "LambertW did not converge".
TextResult<double> lambert_w(double x, bool lower);

double cx_abs(Cx z);
Cx cx_log(Cx z);
Cx cx_exp(Cx z);
Cx cx_sin(Cx z);
Cx cx_cos(Cx z);
Cx cx_asin(Cx z);
Cx cx_acos(Cx z);
Cx cx_pow(Cx z, Cx w);

// ---- Error bounds and magnitudes ------------------------------------------

// A value with a first-order bound on |computed - exact|.
struct BoundedValue {
  Cx value;
  double bound = 0.0;
};

TextResult<BoundedValue> eval_formula(const ExprNode& node, const ExprValues& values);
// The bound is at most half the modulus (or both are 0).
bool value_certain(const ExprNode& node, const ExprValues& values);
// log10 of the modulus of the exact value, when finite and non-zero.
std::optional<double> leaf_log10_magnitude(const ExprNode& node, const ExprValues& values);
// The decimal exponent from the tree's structure, also past overflow.
std::optional<double> log10_magnitude(const ExprNode& node, const ExprValues& values);
bool magnitude_reliable(const ExprNode& node, const ExprValues& values);
// +1 or -1 for a value that may overflow; nothing when unknown.
std::optional<double> sign_estimate(const ExprNode& node, const ExprValues& values);
bool contains_log1p(const ExprNode& node);

// ---- JSON values in messages ----------------------------------------------

// The repr of the Python value a JSON value stands for: None, True, 10, 10.0,
// 'a', [1, 2], {'x': 1}.
std::string values_text(const Json& value);
// "{key repr}: {values_text(value)}".
std::string map_entry_text(std::string_view key, const Json& value);

}  // namespace qo
