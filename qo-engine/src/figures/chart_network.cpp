// The network chart: the edges of a graph taken as an input or given as an
// answer, nodes on a circle or at coordinates another input gives, nodes the
// answer names filled, nodes other inputs name ringed.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "qo/figures/chart_kinds.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/typed_input.h"

namespace qo::figures {

namespace {

// The cap on edges, applied both per answer while reading and to the total afterwards.
constexpr std::size_t kMaxGraphEdges = 60;
// Graphs with more distinct nodes than this are not drawn.
constexpr std::size_t kMaxGraphNodes = 32;
// A single-value answer naming a node is filled only when the answer's name contains one of these
// words.
constexpr std::string_view kNodeWords[] = {"best", "most", "node", "nearest", "farthest"};

// A JSON number written as a whole number within the signed 64-bit range.
std::optional<std::string> whole_number_text(const Json& v) {
  // The whole text must parse as an int64, so text such as "3.5", "1e2" or an out-of-range value
  // yields nothing. The result is re-formatted by i64_to_text.
  if (!v.is_number()) return std::nullopt;
  const std::string& t = v.number_text();
  std::int64_t n = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return i64_to_text(n);
}

// Strings are used as they are, and numbers only when whole. Anything else cannot name a node.
std::optional<std::string> node_text(const Json& v) {
  if (v.is_string()) return v.as_string();
  return whole_number_text(v);
}

// Digits with an optional leading "+", within 64 bits.
std::optional<std::uint64_t> node_number(std::string_view name) {
  // Strips one leading "+". Then "", "+", "-1" and any non-digit fail, as does overflow, which
  // from_chars reports. For example, "+3" gives 3.
  if (!name.empty() && name.front() == '+') name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  for (char c : name)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t n = 0;
  const auto r = std::from_chars(name.data(), name.data() + name.size(), n);
  if (r.ec != std::errc() || r.ptr != name.data() + name.size()) return std::nullopt;
  return n;
}

}  // namespace

std::vector<std::string> split_node_list(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Runs to i == size so the last piece is flushed. Empty pieces from repeated separators are
  // dropped, so "a, b;;c" gives a, b, c.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != ' ') continue;
    const std::string_view piece = trim_unicode_white_space(text.substr(start, i - start));
    if (!piece.empty()) out.emplace_back(piece);
    start = i + 1;
  }
  return out;
}

// Edges come from the first entered input of type edges that coerces. Otherwise they come from
// every array answer whose name contains "edge". Nodes come from the edge ends, positions from a
// matrix input or a circle, filled nodes from answers, and ringed nodes from other inputs. The
// figure is abandoned on zero edges, more than 60 edges, more than 32 nodes, or a malformed answer
// entry.
std::optional<FigureBody> graph_figure(const FigurePlan& plan) {
  std::vector<GraphEdge> edges;
  std::string source;
  bool from_input = false;
  for (const auto& [name, value] : plan.entered) {
    const InputSpec* spec = input_spec(plan, name);
    if (!spec || spec->input_type != "edges") continue;
    const std::optional<TypedInput> typed = coerced_input(spec, value);
    if (!typed || !typed->as_edges()) continue;
    for (const Edge& e : *typed->as_edges()) edges.push_back({e.from, e.to, e.weight});
    if (!edges.empty()) {
      from_input = true;
      source = name;
    }
    // Only the first coercible edges input is used. If it has no edges, the answers are searched
    // instead.
    break;
  }
  if (!from_input) {
    for (const AnswerValue& v : plan.values) {
      if (v.name.find("edge") == std::string::npos || !v.value.is_array()) continue;
      source = v.name;
      const JsonArray& items = v.value.items();
      for (std::size_t k = 0; k < items.size() && k < kMaxGraphEdges; ++k) {
        const Json& entry = items[k];
        // One entry without at least two items abandons the whole figure.
        if (!entry.is_array() || entry.items().size() < 2) return std::nullopt;
        // A non-string endpoint becomes its JSON text, so 3 and "3" name the same node.
        auto text_of = [](const Json& j) { return j.is_string() ? j.as_string() : to_json_text(j); };
        edges.push_back({text_of(entry.items()[0]), text_of(entry.items()[1]), std::nullopt});
      }
    }
  }
  if (edges.empty() || edges.size() > kMaxGraphEdges) return std::nullopt;

  std::vector<std::string> nodes;
  auto index_of = [&](std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i] == name) return i;
    return std::nullopt;
  };
  // Nodes are numbered in order of first appearance as an edge end. index_of is linear, which the
  // 32-node cap keeps small.
  for (const GraphEdge& e : edges) {
    if (!index_of(e.from)) nodes.push_back(e.from);
    if (!index_of(e.to)) nodes.push_back(e.to);
  }
  if (nodes.size() > kMaxGraphNodes) return std::nullopt;
  const std::size_t n = nodes.size();

  // Coordinates from a two-column matrix input whose rows the node names number.
  std::optional<std::vector<std::pair<double, double>>> given;
  for (const auto& [name, value] : plan.entered) {
    const InputSpec* spec = input_spec(plan, name);
    if (!spec || spec->input_type != "matrix") continue;
    const std::optional<TypedInput> typed = coerced_input(spec, value);
    if (!typed || !typed->as_matrix() || typed->as_matrix()->front().size() != 2) continue;
    const TypedInput::Matrix& rows = *typed->as_matrix();
    std::vector<std::pair<double, double>> at;
    for (const std::string& node : nodes) {
      const std::optional<std::uint64_t> k = node_number(node);
      // Node names must be 0-based row numbers. One non-numeric or out-of-range name stops the
      // loop, and the matrix is then not used. A later fitting matrix replaces an earlier one.
      if (!k || *k >= rows.size()) break;
      at.push_back({rows[*k][0], rows[*k][1]});
    }
    if (at.size() == n) given = std::move(at);
  }

  std::vector<std::string> answer_nodes;
  std::optional<std::pair<std::string, std::vector<std::string>>> node_values;
  for (const AnswerValue& v : plan.values) {
    if (v.value.is_array()) {
      const JsonArray& items = v.value.items();
      if (items.empty() || items.size() > 64) continue;
      std::vector<std::optional<std::string>> texts;
      for (const Json& j : items) texts.push_back(node_text(j));
      const bool names_nodes = std::all_of(texts.begin(), texts.end(), [&](const auto& t) { return t && index_of(*t); });
      const bool all_numbers =
          std::all_of(items.begin(), items.end(), [](const Json& j) { return json_finite(j).has_value(); });
      // An array of exactly n finite numbers that are not all node names is written under the
      // nodes in order. Only the first such array is used.
      if (items.size() == n && all_numbers && !node_values && !names_nodes) {
        std::vector<std::string> shown;
        for (const Json& j : items) shown.push_back(format_significant(3, *json_finite(j)));
        node_values = std::pair{v.name, std::move(shown)};
        continue;
      }
      // An array naming fewer than n nodes fills them, once each. An array naming every node, or
      // more, fills none.
      if (names_nodes && items.size() < n)
        for (const auto& t : texts)
          if (std::find(answer_nodes.begin(), answer_nodes.end(), *t) == answer_nodes.end()) answer_nodes.push_back(*t);
      continue;
    }
    const std::optional<std::string> t = node_text(v.value);
    if (!t || !index_of(*t)) continue;
    // A single node named by the answer is filled only if the answer's name contains one of
    // kNodeWords.
    for (std::string_view word : kNodeWords) {
      if (v.name.find(word) != std::string::npos) {
        answer_nodes.push_back(*t);
        break;
      }
    }
  }

  std::vector<std::string> input_nodes;
  for (const auto& [name, value] : plan.entered) {
    // The edges input itself is never read as a list of nodes.
    if (name == source) continue;
    const InputSpec* spec = input_spec(plan, name);
    if (!spec) continue;
    const std::string text = figures::input_value_text(value).value_or("");
    std::vector<std::string> pieces;
    if (spec->input_type == "number") {
      pieces.emplace_back(trim_unicode_white_space(text));
    } else if (spec->input_type == "text" || spec->input_type == "integer" || spec->input_type == "vector") {
      pieces = split_node_list(text);
    } else {
      continue;
    }
    // A number input is taken whole, while text, integer and vector inputs are split into pieces.
    // They are ringed only if every piece is an existing node and fewer than n pieces are given.
    if (pieces.empty() || pieces.size() >= n) continue;
    if (!std::all_of(pieces.begin(), pieces.end(), [&](const std::string& p) { return index_of(p).has_value(); }))
      continue;
    for (const std::string& p : pieces)
      if (std::find(input_nodes.begin(), input_nodes.end(), p) == input_nodes.end()) input_nodes.push_back(p);
  }

  std::vector<std::pair<double, double>> pos;
  if (given) {
    // Given coordinates are mapped with one scale on both axes.
    const auto [xs, ys] = equal_scale_ranges(*given);
    for (const auto& [x, y] : *given) pos.push_back({xs.map(x), ys.map(y)});
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      // Angles start at -π/2, the top, and step 2π/n around an ellipse centred at (300,165). For
      // example, n=4 puts nodes at (300,56), (436.25,165), (300,274) and (163.75,165).
      const double t = static_cast<double>(i) * 2 * std::numbers::pi / static_cast<double>(n) - std::numbers::pi / 2;
      pos.push_back({300 + 136.25 * std::cos(t), 165 + 109 * std::sin(t)});
    }
  }

  std::string body;
  corner_note(body, plan.summary);
  bool weighted = false;
  // Edges are drawn before the nodes, so the circles cover the line ends.
  for (const GraphEdge& e : edges) {
    const auto& a = pos[*index_of(e.from)];
    const auto& b = pos[*index_of(e.to)];
    SvgElement("line").attr("class", "qop-k").num("x1", a.first).num("y1", a.second).num("x2", b.first).num("y2", b.second).close(body);
    if (e.weight) weighted = true;
    // Weights are written only for 30 edges or fewer, offset 4 right and 4 up from the midpoint.
    if (edges.size() <= 30 && e.weight)
      SvgElement("text")
          .attr("class", "qop-vt")
          .num("x", (a.first + b.first) / 2 + 4)
          .num("y", (a.second + b.second) / 2 - 4)
          .attr("text-anchor", "middle")
          .content(body, escape_xml(format_significant(4, *e.weight)));
  }
  // The radius is 13 up to 16 nodes and 9 beyond. The ring sits 5 outside it, and values sit 15
  // below it.
  const double radius = n <= 16 ? 13 : 9;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [x, y] = pos[i];
    const bool ringed = std::find(input_nodes.begin(), input_nodes.end(), nodes[i]) != input_nodes.end();
    const bool filled = std::find(answer_nodes.begin(), answer_nodes.end(), nodes[i]) != answer_nodes.end();
    if (ringed) SvgElement("circle").attr("class", "qop-k").num("cx", x).num("cy", y).num("r", radius + 5).close(body);
    if (SvgElement("circle").attr("class", filled ? "qop-d" : "qop-d4").num("cx", x).num("cy", y).attr("r", n <= 16 ? "13" : "9").close(body))
      SvgElement("text").attr("class", "qop-bt").num("x", x).num("y", y + 4.5).attr("text-anchor", "middle")
          .content(body, escape_xml(shorten_label(nodes[i], 4)));
    if (node_values)
      SvgElement("text").attr("class", "qop-vt").num("x", x).num("y", y + radius + 15).attr("text-anchor", "middle")
          .content(body, escape_xml(node_values->second[i]));
  }

  FigureBody fig;
  // The title says "network" for an edges input and "computed" for edges read from an answer.
  fig.title = from_input ? "The network of " + source + " (" + count_text(n) + " nodes, " + count_text(edges.size()) + " edges)"
                         : "The computed " + source + " as a graph";
  fig.body = std::move(body);
  fig.caption = "The " + count_text(edges.size()) + " edges as given" + (weighted ? " (weights written on them)" : "") +
                ", drawn " + (given ? "at the given coordinates" : "with the nodes on a circle") + ".";
  if (!answer_nodes.empty()) fig.caption += " Filled: nodes named by the answer (" + joined(answer_nodes, ", ") + ").";
  if (!input_nodes.empty()) fig.caption += " Ringed: nodes named in the inputs (" + joined(input_nodes, ", ") + ").";
  if (node_values) fig.caption += " Under each node: its " + node_values->first + ".";
  return fig;
}

}  // namespace qo::figures
