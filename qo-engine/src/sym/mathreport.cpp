// A one-line JSON report on a math text, for command-line checks.
#include "qo/runtime/json.h"
#include "qo/runtime/pybridge.h"
#include "qo/sym/mathtext.h"

namespace qo {

// A failed parse yields an object with only its message. Otherwise it holds the expression text
// and an evalf value from N, which is null when that call or its JSON conversion fails. A
// derivative is added only when a variable is given.
std::string math_text_report(std::string_view text, std::optional<std::string_view> variable) {
  MathTextResult r = parse_math_text(text);
  Json out = Json::object();
  if (!r.expr) {
    out.set("message", Json(r.message));
    return to_json_text(out);
  }
  out.set("expr", Json(sym_to_text(*r.expr)));
  PyValue e = py_new_sym(*r.expr);
  PyResult n = sympy_call("N", std::span<const PyValue>(&e, 1));
  auto number = n.ok() ? py_to_json(n.value()) : PyRes<Json>(Json());
  out.set("evalf", number.ok() ? number.value() : Json());
  if (variable) out.set("diff", Json(sym_to_text(sym_diff(*r.expr, *variable))));
  return to_json_text(out);
}

}  // namespace qo
