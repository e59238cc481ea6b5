// The figure planner: the request's base answer, its plan and the hand-off
// to axes, probing and the figure sequence.
#include "qo/figures/figures.h"
#include "qo/figures/plan.h"

#include <charconv>

namespace qo::figures {

std::string curve_text(const Curve& curve) {
  if (!curve.is_entry()) return curve.name;
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(curve.index) + 1);
  return curve.name + "[" + std::string(buf, r.ptr) + "]";
}

}  // namespace qo::figures

namespace qo {

std::vector<FigureRecord> build_figures(const Pack&, std::string_view, const RequestInputs&,
                                        const std::optional<std::string>&, std::optional<std::uint64_t>,
                                        std::optional<double>, std::optional<CachedAnswer>) {
  return {};
}

std::string figure_cache_key(const Json& request) {
  JsonArray parts;
  for (const char* member : {"key", "inputs", "target"}) {
    const Json* v = request.get(member);
    parts.push_back(v ? *v : Json());
  }
  return to_json_text(Json(std::move(parts)));
}

void drop_figures(std::vector<FigureRecord>& figures) {
  figures.clear();
  figures.shrink_to_fit();
}

}  // namespace qo
