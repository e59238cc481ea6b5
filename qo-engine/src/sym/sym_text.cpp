// The one-line text form of expressions, and a polynomial as an expression.
#include "qo/sym/sym.h"

#include <algorithm>

namespace qo {

namespace {

std::string int_text(const mpz_class& z) { return z.get_str(); }

std::string rational_text(const mpq_class& q) {
  if (q.get_den() == 1) return int_text(q.get_num());
  return int_text(q.get_num()) + "/" + int_text(q.get_den());
}

// Degree-like key that orders the terms of a sum for printing.
mpq_class print_key(const SymExpr& t) {
  // Symbols count 1, a symbol to a rational power counts its exponent, and a product sums the keys
  // of its factors; everything else counts 0. Example: x**2*y has key 3, a number has key 0.
  switch (t.kind) {
    case SymKind::Symbol: return 1;
    case SymKind::Power:
      if (t.parts()[0].kind == SymKind::Symbol && t.parts()[1].kind == SymKind::Rational) return t.parts()[1].rational();
      return 0;
    case SymKind::Product: {
      mpq_class k = 0;
      for (const auto& f : t.parts()) k += print_key(f);
      return k;
    }
    default: return 0;
  }
}

// A sum used as a factor or denominator needs parentheses: (x + 1)*y, not x + 1*y.
std::string wrapped_if_sum(const SymExpr& e) {
  std::string t = sym_to_text(e);
  return e.kind == SymKind::Sum ? "(" + t + ")" : t;
}

std::string sum_text(const SymExpr& e) {
  struct Item {
    mpq_class key;
    bool rational;
    const SymExpr* term;
  };
  std::vector<Item> items;
  for (const auto& t : e.parts()) items.push_back({print_key(t), t.kind == SymKind::Rational, &t});
  // Higher keys print first. Among equal keys a rational term goes after the others, so the
  // constant ends a sum, and stable_sort keeps stored order otherwise. Example: 3 + x + x**2
  // prints as x**2 + x + 3.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.key != b.key) return a.key > b.key;
    return !a.rational && b.rational;
  });
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string t = sym_to_text(*items[i].term);
    // A term whose text starts with '-' is joined with " - " and its sign dropped, so x plus -2
    // prints as x - 2.
    if (i == 0)
      out = std::move(t);
    else if (!t.empty() && t[0] == '-')
      out.append(" - ").append(t, 1);
    else
      out.append(" + ").append(t);
  }
  return out;
}

// The sign of the coefficient leads. Its numerator and the other factors go above; its denominator
// and every factor with a negative rational exponent go below, with that exponent negated.
// Example: -3/2 * x * y**-1 prints as -3*x/(2*y).
std::string product_text(const SymExpr& e) {
  auto [c, rest] = sym_split_coeff(e);
  std::vector<SymExpr> factors;
  if (rest.kind == SymKind::Product)
    factors = rest.parts();
  else
    factors.push_back(rest);
  std::vector<SymExpr> num, den;
  for (const auto& f : factors) {
    if (f.kind == SymKind::Power && f.parts()[1].kind == SymKind::Rational && sgn(f.parts()[1].rational()) < 0)
      den.push_back(sym_pow(f.parts()[0], sym_rational(-f.parts()[1].rational())));
    else
      num.push_back(f);
  }
  std::vector<std::string> nt, dt;
  mpz_class p = abs(c.get_num());
  // A magnitude of 1 is left out only when other numerator factors exist, so 1/y keeps its 1 but
  // 1*x shows as x.
  if (!(p == 1 && !num.empty())) nt.push_back(int_text(p));
  for (const auto& f : num) nt.push_back(wrapped_if_sum(f));
  if (c.get_den() != 1) dt.push_back(int_text(c.get_den()));
  for (const auto& f : den) dt.push_back(wrapped_if_sum(f));
  std::string out = sgn(c) < 0 ? "-" : "";
  for (std::size_t i = 0; i < nt.size(); ++i) {
    if (i) out += "*";
    out += nt[i];
  }
  if (dt.empty()) return out;
  out += "/";
  // A lone denominator part needs no parentheses: x/2, but x/(2*y).
  if (dt.size() == 1) return out + dt[0];
  out += "(";
  for (std::size_t i = 0; i < dt.size(); ++i) {
    if (i) out += "*";
    out += dt[i];
  }
  return out + ")";
}

std::string power_text(const SymExpr& e) {
  const SymExpr& b = e.parts()[0];
  const SymExpr& x = e.parts()[1];
  std::string plain = sym_to_text(b);
  // Negative and fractional rational bases are wrapped so the sign or slash is not read as part of
  // the power: (-2)**x, (1/2)**x.
  bool wrap = b.kind == SymKind::Sum || b.kind == SymKind::Product || b.kind == SymKind::Power ||
              (b.kind == SymKind::Rational && (sgn(b.rational()) < 0 || b.rational().get_den() != 1));
  std::string base = wrap ? "(" + plain + ")" : plain;
  if (x.kind != SymKind::Rational) {
    std::string xt = sym_to_text(x);
    bool wrap_x = x.kind == SymKind::Sum || x.kind == SymKind::Product || x.kind == SymKind::Power ||
                  x.kind == SymKind::Function || x.kind == SymKind::Zoo || x.kind == SymKind::Nan;
    return base + "**" + (wrap_x ? "(" + xt + ")" : xt);
  }
  // Exponents 1/2, -1 and -1/2 get sqrt or reciprocal forms. A positive integer goes bare (x**3),
  // and every other rational is parenthesized, as in x**(-2) or x**(1/3).
  const mpq_class& q = x.rational();
  if (q == mpq_class(1, 2)) return "sqrt(" + plain + ")";
  if (q == -1) return "1/" + base;
  if (q == mpq_class(-1, 2)) return "1/sqrt(" + plain + ")";
  if (q.get_den() == 1 && sgn(q) > 0) return base + "**" + rational_text(q);
  return base + "**(" + rational_text(q) + ")";
}

}  // namespace

std::string sym_to_text(const SymExpr& e) {
  switch (e.kind) {
    case SymKind::Rational: return rational_text(e.rational());
    case SymKind::Pi: return "pi";
    case SymKind::E: return "E";
    case SymKind::Zoo: return "zoo";
    case SymKind::Nan: return "nan";
    case SymKind::Symbol: return std::string(e.symbol_name());
    case SymKind::Function:
      return std::string(sym_func_name(static_cast<SymFunc>(e.function_kind()))) + "(" + sym_to_text(e.parts()[0]) +
             ")";
    case SymKind::Sum: return sum_text(e);
    case SymKind::Product: return product_text(e);
    case SymKind::Power: return power_text(e);
  }
  return "";
}

// Builds the sum of coefficient times generator**i over the nonzero coefficients, the index i
// being the degree. With irrational set, its expression coefficients are used instead of coeffs.
// The degree-0 term pairs its coefficient with sym_pow(gen, 0), which is 1.
SymExpr poly_to_sym(const Poly& p) {
  SymExpr gen = sym_node(SymKind::Symbol, {});
  gen.node->name = p.name;
  std::vector<SymExpr> terms;
  if (p.irrational) {
    const auto& cs = p.irrational->items;
    for (std::size_t i = 0; i < cs.size(); ++i) {
      if (cs[i].is_zero()) continue;
      terms.push_back(sym_product({cs[i], sym_pow(gen, sym_int(static_cast<long>(i)))}));
    }
    return sym_sum(std::move(terms));
  }
  for (std::size_t i = 0; i < p.coeffs.size(); ++i) {
    if (sgn(p.coeffs[i]) == 0) continue;
    terms.push_back(sym_product({sym_rational(p.coeffs[i]), sym_pow(gen, sym_int(static_cast<long>(i)))}));
  }
  return sym_sum(std::move(terms));
}

}  // namespace qo
