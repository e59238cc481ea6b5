// Canonical sums and products: flatten one level, fold the numbers, collect
// like terms by their rest and like factors by their base, sort.
#include "qo/sym/sym.h"

#include <algorithm>
#include <map>

namespace qo {

namespace {

// A stable sort keeps items that compare equal in their input order, so the result is
// deterministic.
void sort_canonical(std::vector<SymExpr>& items) {
  std::stable_sort(items.begin(), items.end(), SymLess());
}

// The base and exponent under which a factor is collected.
std::pair<SymExpr, SymExpr> base_and_exponent(const SymExpr& f) {
  if (f.kind == SymKind::Power) return {f.parts()[0], f.parts()[1]};
  if (f.kind == SymKind::Function && f.function_kind() == static_cast<std::uint8_t>(SymFunc::Exp))
    return {sym_constant(SymKind::E), f.parts()[0]};
  return {f, sym_int(1)};
}

}  // namespace

// Only one level is flattened; the parts of a Sum argument are already flat because they were
// built here.
SymExpr sym_sum(std::vector<SymExpr> terms) {
  std::vector<SymExpr> flat;
  flat.reserve(terms.size());
  for (auto& t : terms) {
    if (t.kind == SymKind::Sum)
      flat.insert(flat.end(), t.parts().begin(), t.parts().end());
    else
      flat.push_back(std::move(t));
  }
  // Any Nan gives Nan. Two or more zoos give Nan, and a single zoo absorbs every finite term.
  int zoos = 0;
  for (const auto& t : flat) {
    if (t.kind == SymKind::Nan) return sym_constant(SymKind::Nan);
    if (t.kind == SymKind::Zoo) ++zoos;
  }
  if (zoos >= 2) return sym_constant(SymKind::Nan);
  if (zoos == 1) return sym_constant(SymKind::Zoo);

  // Rationals fold into one constant. Every other term splits into a coefficient and a rest, and
  // coefficients add per rest, so 2x + 3x gives 5x and x - x disappears.
  mpq_class constant = 0;
  std::map<SymExpr, mpq_class, SymLess> rests;
  for (const auto& t : flat) {
    if (t.kind == SymKind::Rational) {
      constant += t.rational();
      continue;
    }
    auto [c, rest] = sym_split_coeff(t);
    auto it = rests.try_emplace(std::move(rest), 0).first;
    it->second += c;
  }
  std::vector<SymExpr> out;
  if (sgn(constant) != 0) out.push_back(sym_rational(constant));
  for (const auto& [rest, c] : rests)
    if (sgn(c) != 0) out.push_back(sym_scale_term(c, rest));
  // When everything cancels the result is 0; a single survivor is returned bare, without a Sum
  // node.
  if (out.empty()) return sym_int(0);
  if (out.size() == 1) return out[0];
  sort_canonical(out);
  return sym_node(SymKind::Sum, std::move(out));
}

SymExpr sym_product(std::vector<SymExpr> factors) {
  std::vector<SymExpr> flat;
  flat.reserve(factors.size());
  for (auto& f : factors) {
    if (f.kind == SymKind::Product)
      flat.insert(flat.end(), f.parts().begin(), f.parts().end());
    else
      flat.push_back(std::move(f));
  }
  bool zero = false, zoo = false;
  for (const auto& f : flat) {
    if (f.kind == SymKind::Nan) return sym_constant(SymKind::Nan);
    if (f.is_zero()) zero = true;
    if (f.kind == SymKind::Zoo) zoo = true;
  }
  // zoo*0 is Nan and zoo times anything else is zoo. Otherwise 0 absorbs every factor.
  if (zoo) return sym_constant(zero ? SymKind::Nan : SymKind::Zoo);
  if (zero) return sym_int(0);

  mpq_class coeff = 1;
  // Exponents are gathered per base and summed, so x*x^2 gives x^(1+2), which is x^3.
  std::map<SymExpr, std::vector<SymExpr>, SymLess> bases;
  for (const auto& f : flat) {
    if (f.kind == SymKind::Rational) {
      coeff *= f.rational();
      continue;
    }
    auto [base, exponent] = base_and_exponent(f);
    bases[std::move(base)].push_back(std::move(exponent));
  }
  std::vector<SymExpr> out;
  for (auto& [base, exponents] : bases) {
    // sym_pow may return a Rational, which folds into coeff, or a Product whose rational parts
    // fold in and whose other parts are kept. It may also return Zoo, which ends the whole
    // product.
    SymExpr p = sym_pow(base, sym_sum(std::move(exponents)));
    switch (p.kind) {
      case SymKind::Rational: coeff *= p.rational(); break;
      case SymKind::Product:
        for (const auto& part : p.parts()) {
          if (part.kind == SymKind::Rational)
            coeff *= part.rational();
          else
            out.push_back(part);
        }
        break;
      case SymKind::Zoo: return p;
      default: out.push_back(std::move(p));
    }
  }
  if (sgn(coeff) == 0) return sym_int(0);
  if (out.empty()) return sym_rational(coeff);
  if (out.size() == 1) {
    if (coeff == 1) return out[0];
    // A single Sum times a rational is distributed, so 2*(x + 1) becomes 2x + 2.
    if (out[0].kind == SymKind::Sum) return sym_sum(sym_scale_terms(coeff, out[0].parts()));
    return sym_node(SymKind::Product, {sym_rational(coeff), out[0]});
  }
  sort_canonical(out);
  // The rational coefficient goes first, after sorting, which is the shape sym_split_coeff and
  // pi_coefficient read.
  if (coeff != 1) out.insert(out.begin(), sym_rational(coeff));
  return sym_node(SymKind::Product, std::move(out));
}

SymExpr sym_mul(SymExpr a, SymExpr b) { return sym_product({std::move(a), std::move(b)}); }
SymExpr sym_add(SymExpr a, SymExpr b) { return sym_sum({std::move(a), std::move(b)}); }
SymExpr sym_sub(SymExpr a, SymExpr b) { return sym_sum({std::move(a), sym_neg(std::move(b))}); }
SymExpr sym_neg(const SymExpr& e) { return sym_product({sym_int(-1), e}); }
SymExpr sym_div(SymExpr a, SymExpr b) { return sym_product({std::move(a), sym_pow(std::move(b), sym_int(-1))}); }
SymExpr sym_sqrt(SymExpr x) { return sym_pow(std::move(x), sym_ratio(1, 2)); }

// Produces c*t. A Sum is distributed, and a Product gets c prepended without re-canonicalising,
// which keeps the coefficient-first form when t is a rest from sym_split_coeff.
SymExpr sym_scale_term(const mpq_class& c, const SymExpr& t) {
  if (sgn(c) == 0) return sym_int(0);
  if (sym_is_one(t)) return sym_rational(c);
  if (c == 1) return t;
  if (t.kind == SymKind::Sum) {
    std::vector<SymExpr> terms;
    terms.reserve(t.parts().size());
    for (const auto& term : t.parts()) terms.push_back(sym_product({sym_rational(c), term}));
    return sym_sum(std::move(terms));
  }
  if (t.kind == SymKind::Product) {
    std::vector<SymExpr> f;
    f.reserve(t.parts().size() + 1);
    f.push_back(sym_rational(c));
    f.insert(f.end(), t.parts().begin(), t.parts().end());
    return sym_node(SymKind::Product, std::move(f));
  }
  return sym_node(SymKind::Product, {sym_rational(c), t});
}

// Each term goes through sym_product, so each result is canonical; sym_scale_term builds its nodes
// directly.
std::vector<SymExpr> sym_scale_terms(const mpq_class& c, const std::vector<SymExpr>& terms) {
  std::vector<SymExpr> out;
  out.reserve(terms.size());
  for (const auto& t : terms) out.push_back(sym_product({sym_rational(c), t}));
  return out;
}

}  // namespace qo
