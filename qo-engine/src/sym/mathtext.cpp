#include "qo/sym/mathtext.h"
namespace qo {
MathTextResult parse_math_text(std::string_view) { return {std::nullopt, "the expression is missing or too long"}; }
}
