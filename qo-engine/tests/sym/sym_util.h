// Small builders for symbolic tests: canonical expressions written with C++
// operators.
#pragma once

#include "qo/sym/sym.h"

#include <string>

namespace symtest {

using qo::SymExpr;

// Wraps the qo::sym_* constructors in short free functions and C++ operators, so a test can write
// an expression such as pow(x, 3) + 1 and get the canonical SymExpr those constructors build. Each
// binary operator moves its operands into the matching constructor, and the overloads taking a
// long first lift the integer through S. Only raw bypasses that canonical form by calling sym_node
// directly, and text renders any result as the string the tests compare.
inline SymExpr S(long n) { return qo::sym_int(n); }
inline SymExpr Q(long n, long d) { return qo::sym_ratio(n, d); }
inline SymExpr sym(const char* name) { return qo::sym_symbol(name); }
inline SymExpr pi() { return qo::sym_constant(qo::SymKind::Pi); }
inline SymExpr E() { return qo::sym_constant(qo::SymKind::E); }
inline SymExpr zoo() { return qo::sym_constant(qo::SymKind::Zoo); }
inline SymExpr nan() { return qo::sym_constant(qo::SymKind::Nan); }

inline SymExpr operator+(SymExpr a, SymExpr b) { return qo::sym_add(std::move(a), std::move(b)); }
inline SymExpr operator-(SymExpr a, SymExpr b) { return qo::sym_sub(std::move(a), std::move(b)); }
inline SymExpr operator*(SymExpr a, SymExpr b) { return qo::sym_mul(std::move(a), std::move(b)); }
inline SymExpr operator/(SymExpr a, SymExpr b) { return qo::sym_div(std::move(a), std::move(b)); }
inline SymExpr operator-(SymExpr a) { return qo::sym_neg(a); }
// A long mixes in only as expression + long or long * expression; each turns the integer into an
// expression with S before combining.
inline SymExpr operator+(SymExpr a, long b) { return std::move(a) + S(b); }
inline SymExpr operator*(long a, SymExpr b) { return S(a) * std::move(b); }
inline SymExpr pow(SymExpr a, SymExpr b) { return qo::sym_pow(std::move(a), std::move(b)); }
inline SymExpr pow(SymExpr a, long b) { return qo::sym_pow(std::move(a), S(b)); }
// Any single-argument SymFunc can be applied through f; sin and cos are shorthands for it.
inline SymExpr f(qo::SymFunc k, SymExpr a) { return qo::sym_apply_function(k, std::move(a)); }
inline SymExpr sin(SymExpr a) { return f(qo::SymFunc::Sin, std::move(a)); }
inline SymExpr cos(SymExpr a) { return f(qo::SymFunc::Cos, std::move(a)); }

// A node built directly, without simplification (for the order's tests).
inline SymExpr raw(qo::SymKind k, std::vector<SymExpr> parts) { return qo::sym_node(k, std::move(parts)); }

inline std::string text(const SymExpr& e) { return qo::sym_to_text(e); }

}  // namespace symtest
