// Reading expression text: the tokenizer and parser of the runtime's
// expression language (Python's expression syntax), the weight of a parse
// tree, and the reader of math text typed by a person.
#pragma once

#include "qo/sym/sym.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qo {

enum class TokenKind : std::uint8_t { Number, Name, String, Op, End };

struct ExprToken {
  TokenKind kind = TokenKind::End;
  std::string text;  // Number, Name, Op
  bool operator==(const ExprToken&) const = default;
};

// The tokens of one logical line, ending with End; none when the text is
// refused.
std::optional<std::vector<ExprToken>> tokenize_python(std::string_view text);

enum class NodeKind : std::uint8_t { Integer, Float, Constant, Name, BinOp, Unary, Call, Opaque };

struct SyntaxNode {
  NodeKind kind = NodeKind::Constant;
  mpz_class integer;                              // Integer
  double number = 0.0;                            // Float
  std::string name;                               // Name, Call (callee)
  char op = 0;                                    // BinOp: * + - / ^ ; Unary: + -
  std::vector<std::unique_ptr<SyntaxNode>> args;  // BinOp (left, right), Unary (child), Call (positional)
  std::uint64_t weight = 1;                       // the node's whole weight
  std::uint64_t keyword_weight = 0;               // Call
};
using SyntaxTree = std::unique_ptr<SyntaxNode>;

// One expression over the whole token list; none when refused.
SyntaxTree parse_python_expr(const std::vector<ExprToken>& tokens);
// An Integer, Float or Constant node for a Number token's text; none when
// refused.
SyntaxTree parse_number_literal(std::string_view text);
inline std::uint64_t node_weight(const SyntaxNode& n) { return n.weight; }

// A formula typed by a person as an expression, or the message that says why
// it cannot be read.
struct MathTextResult {
  std::optional<SymExpr> expr;
  std::string message;
};
MathTextResult parse_math_text(std::string_view text);

}  // namespace qo

namespace qo {

// One line of JSON about a math text: {"expr", "evalf"[, "diff"]} for a text
// the reader accepts (the derivative by `variable` when one is given), or
// {"message"} for a text it refuses.
std::string math_text_report(std::string_view text, std::optional<std::string_view> variable);

}  // namespace qo
