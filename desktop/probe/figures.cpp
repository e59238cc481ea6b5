// hp-probe --figures: runs a compute request, then builds the figures of its
// solved answer, and prints the figure records as one line of JSON.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>

#include "desktop/compute.h"
#include "hp/lib.h"
#include "modes.h"
#include "qo/figures/figures.h"
#include "qo/runtime/json.h"
#include "qo/runtime/py.h"

namespace probe {

namespace {

// Parses one request text and returns either the unreadable-request answer for a parse error, or a
// JSON array of figure records (slug, title, svg, caption) for the request.
std::string figures_line(const qo::Pack& pack, std::string_view text) {
  auto read = desktop::read_request(text);
  if (auto* err = std::get_if<std::string>(&read)) return desktop::unreadable_request_answer(*err);
  const auto& request = std::get<desktop::ComputeRequest>(read);
  // The work steps spent by this compute are the counter's rise across the call; they travel with
  // the moved answer to build_figures.
  const std::uint64_t s0 = qo::work_limit_steps();
  qo::Answer answer = qo::compute_capability(pack, request.key, request.inputs, request.target);
  const std::uint64_t steps = qo::work_limit_steps() - s0;
  std::vector<qo::FigureRecord> figures;
  // An unsolved answer builds no figures, so the line is the empty array.
  if (answer.outcome == qo::kSolved)
    figures = qo::build_figures(pack, request.key, request.inputs, request.target, std::nullopt, std::nullopt,
                                qo::CachedAnswer{std::move(answer), steps});
  qo::JsonArray out;
  for (auto& f : figures) {
    qo::JsonObject o;
    o.emplace_back("slug", qo::Json(f.slug));
    o.emplace_back("title", qo::Json(f.title));
    o.emplace_back("svg", qo::Json(f.svg));
    o.emplace_back("caption", qo::Json(f.caption));
    out.emplace_back(std::move(o));
  }
  // drop_figures runs only after every record's fields have gone into the output array.
  qo::drop_figures(figures);
  return qo::to_json_text(qo::Json(std::move(out)));
}

}  // namespace

// argc counts only the arguments after the flag: two or more is a usage error (status 2), one
// answers that request, and none answers each standard-input line, flushing every line.
int figures(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "usage: hp-probe --figures ['<request>']\n");
    return 2;
  }
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  if (argc == 1) {
    std::cout << figures_line(pack, argv[0]) << '\n';
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) std::cout << figures_line(pack, line) << '\n' << std::flush;
  return 0;
}

}  // namespace probe
