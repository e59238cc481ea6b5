// The order of expressions, structural equality, the coefficient split and the
// small queries that the rest of the algebra shares.
#include "qo/sym/sym.h"

#include <array>

namespace qo {

namespace {

// A name's index equals the SymFunc value it names, which both lookups below rely on. "Abs" is
// capitalised, so "abs" matches nothing.
constexpr std::array<const char*, kSymFuncCount> kFuncNames = {
    "sin", "cos", "tan", "sec", "csc", "cot", "asin", "acos", "atan", "sinh", "cosh", "tanh", "exp", "log", "Abs"};

// Compares lexicographically by sym_cmp, and a shorter list that is a prefix of the other sorts
// first.
int cmp_lists(const std::vector<SymExpr>& a, const std::vector<SymExpr>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (int c = sym_cmp(a[i], b[i])) return c;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

const char* sym_func_name(SymFunc f) { return kFuncNames[static_cast<std::size_t>(f)]; }

std::optional<SymFunc> sym_func_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kFuncNames.size(); ++i)
    if (name == kFuncNames[i]) return static_cast<SymFunc>(i);
  return std::nullopt;
}

// Orders first by kind, then by contents, and always returns -1, 0 or 1. Equality under this order
// is what sym_equal and the like-term maps use.
int sym_cmp(const SymExpr& a, const SymExpr& b) {
  if (a.kind != b.kind) return static_cast<int>(a.kind) < static_cast<int>(b.kind) ? -1 : 1;
  // Two handles to the same node are equal without walking the tree.
  if (a.node == b.node) return 0;
  switch (a.kind) {
    case SymKind::Rational: {
      int c = cmp(a.rational(), b.rational());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case SymKind::Pi:
    case SymKind::E:
    case SymKind::Zoo:
    // Any two constants of the same kind compare equal.
    case SymKind::Nan: return 0;
    case SymKind::Symbol: {
      int c = a.symbol_name().compare(b.symbol_name());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case SymKind::Sum:
    case SymKind::Product:
    // A Power compares base first, then exponent.
    case SymKind::Power: return cmp_lists(a.parts(), b.parts());
    case SymKind::Function:
      if (a.function_kind() != b.function_kind()) return a.function_kind() < b.function_kind() ? -1 : 1;
      return cmp_lists(a.parts(), b.parts());
  }
  return 0;
}

bool sym_equal(const SymExpr& x, const SymExpr& y) { return sym_cmp(x, y) == 0; }

SymExpr sym_int(long n) { return sym_rational(mpq_class(n)); }

// The ratio is canonicalised, so (2, 4) gives 1/2 and (1, -2) gives -1/2.
SymExpr sym_ratio(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return sym_rational(std::move(q));
}

bool sym_is_one(const SymExpr& e) { return e.kind == SymKind::Rational && e.rational() == 1; }

bool sym_is_integer(const SymExpr& e) { return e.kind == SymKind::Rational && e.rational().get_den() == 1; }

// 3*x*y gives (3, x*y), 3*x gives (3, x) with no one-element Product, x gives (1, x), and 5 gives
// (5, 1).
std::pair<mpq_class, SymExpr> sym_split_coeff(const SymExpr& x) {
  if (x.kind == SymKind::Rational) return {x.rational(), sym_int(1)};
  if (x.kind == SymKind::Product && !x.parts().empty() && x.parts()[0].kind == SymKind::Rational) {
    const auto& f = x.parts();
    if (f.size() == 2) return {f[0].rational(), f[1]};
    return {f[0].rational(), sym_node(SymKind::Product, std::vector<SymExpr>(f.begin() + 1, f.end()))};
  }
  return {mpq_class(1), x};
}

// Names are appended in order of first appearance, with duplicates skipped by a linear scan of
// names.
void sym_free_symbols(const SymExpr& e, std::vector<std::string>& names) {
  if (e.kind == SymKind::Symbol) {
    for (const auto& m : names)
      if (m == e.symbol_name()) return;
    names.emplace_back(e.symbol_name());
    return;
  }
  if (e.kind == SymKind::Rational) return;
  for (const auto& p : e.parts()) sym_free_symbols(p, names);
}

// True when no Symbol occurs anywhere; pi and sin(2) count as constant.
bool sym_is_constant(const SymExpr& e) {
  if (e.kind == SymKind::Symbol) return false;
  if (e.kind == SymKind::Rational) return true;
  for (const auto& p : e.parts())
    if (!sym_is_constant(p)) return false;
  return true;
}

bool sym_has_symbol(const SymExpr& e, std::string_view name) {
  if (e.kind == SymKind::Symbol) return e.symbol_name() == name;
  if (e.kind == SymKind::Rational) return false;
  for (const auto& p : e.parts())
    if (sym_has_symbol(p, name)) return true;
  return false;
}

// True when Zoo or Nan occurs anywhere in the tree.
bool sym_contains_undefined(const SymExpr& e) {
  if (e.kind == SymKind::Zoo || e.kind == SymKind::Nan) return true;
  if (e.kind == SymKind::Rational) return false;
  for (const auto& p : e.parts())
    if (sym_contains_undefined(p)) return true;
  return false;
}

}  // namespace qo
