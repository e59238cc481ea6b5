/*
 * Validates a math tree before layout. Each node is a JSON array whose first item is a kind string
 * and whose other items are its arguments. check_node first tests the kind against an
 * argument-count rule, then checks the argument types for that kind and recurses into child nodes.
 * It returns the first problem as text, or none when the whole tree passes. Recursion goes
 * depth-first in argument order, so the reported problem is the earliest one in that order.
 */
#include "desktop/math.h"

#include <cmath>
#include <string_view>

#include "qo/runtime/floattext.h"

namespace desktop {
namespace {

using qo::Json;

bool is_node(const Json& v) {
  return v.is_array() && !v.items().empty() && v.items()[0].is_string();
}

bool is_finite_number(const Json& v) {
  if (!v.is_number()) return false;
  std::optional<double> x = qo::parse_decimal(v.number_text());
  return x && std::isfinite(*x);
}

bool is_text_kind(std::string_view k) {
  return k == "i" || k == "k" || k == "n" || k == "o" || k == "p" || k == "r" || k == "t";
}

// Whether the kind is known and the argument count n fits its rule.
bool kind_accepts(std::string_view k, std::size_t n) {
  // Counts exclude the kind itself: ["f", a, b] has n = 2. "g", "s" and the text kinds pass here
  // with any count. Their own checks below then require at least one argument.
  if (k == "^" || k == "_" || k == "a") return n == 2;
  if (k == "^_" || k == "d" || k == "L") return n == 3;
  if (k == "f") return n >= 2;
  if (k == "q") return n >= 1;
  if (k == "m") return n >= 3;
  return k == "g" || k == "s" || is_text_kind(k);
}

std::optional<std::string> check_node(const Json& v) {
  if (!is_node(v)) return "not a node: " + qo::to_json_text(v);
  const qo::JsonArray& all = v.items();
  const std::string& kind = all[0].as_string();
  const std::size_t n = all.size() - 1;
  auto arg = [&](std::size_t i) -> const Json& { return all[i + 1]; };
  if (!kind_accepts(kind, n)) {
    return "unknown node " + kind + " with " + std::to_string(n) + " arguments";
  }
  // Checks at most count leading arguments, and never more than exist. "q" with one argument
  // checks just that one. Arguments of "f" or "q" past the second are not checked.
  auto children = [&](std::size_t count) -> std::optional<std::string> {
    for (std::size_t i = 0; i < count && i < n; ++i) {
      if (auto p = check_node(arg(i))) return p;
    }
    return std::nullopt;
  };

  if (kind == "g") {
    if (n == 0 || !arg(0).is_array()) return "g: row";
    for (const Json& c : arg(0).items()) {
      if (auto p = check_node(c)) return p;
    }
    return std::nullopt;
  }
  if (is_text_kind(kind)) {
    if (n == 0 || !arg(0).is_string()) return kind + ": text";
    return std::nullopt;
  }
  if (kind == "s") {
    if (n == 0 || !is_finite_number(arg(0))) return "s: em";
    return std::nullopt;
  }
  if (kind == "^" || kind == "_" || kind == "f") return children(2);
  if (kind == "^_") return children(3);
  if (kind == "q") return children(2);
  // The count rule has already guaranteed three arguments here, so arg(2) exists. The same holds
  // for "a" with two arguments, and for "L" and "m" with three.
  if (kind == "d") {
    if (!arg(0).is_string() || !arg(1).is_string()) return "d: text";
    return check_node(arg(2));
  }
  if (kind == "a") {
    if (!arg(0).is_string()) return "a: text";
    return check_node(arg(1));
  }
  if (kind == "L") {
    if (!arg(0).is_string()) return "L: text";
    for (std::size_t i = 1; i <= 2; ++i) {
      if (arg(i).is_null()) continue;
      if (auto p = check_node(arg(i))) return p;
    }
    return std::nullopt;
  }
  // kind == "m"
  if (!arg(0).is_array()) return "m: rows";
  for (const Json& row : arg(0).items()) {
    if (!row.is_array()) return "m: row";
    for (const Json& c : row.items()) {
      if (auto p = check_node(c)) return p;
    }
  }
  if (!arg(1).is_string() || !arg(2).is_string()) return "m: text";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> check_math_tree(const Json& tree) { return check_node(tree); }

}  // namespace desktop
