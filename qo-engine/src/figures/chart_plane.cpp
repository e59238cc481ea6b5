// Points and vectors in the plane, one scale for both axes: the rows of a
// two-column matrix input as dots (coloured by labels, with squares, stars
// and a separating line), or named two-entry vectors drawn from the origin.
#include <algorithm>
#include <cmath>

#include "qo/figures/chart_kinds.h"
#include "qo/figures/readers.h"
#include "qo/figures/value_text.h"

namespace qo::figures {

namespace {

using Pair = std::pair<double, double>;

// One two-entry vector. from_answer decides where its unit is looked up and its colour class.
struct PlaneVector {
  std::string name;
  double x = 0, y = 0;
  bool from_answer = false;
};

// A named set of points drawn as squares.
struct SquareSet {
  std::string name;
  std::vector<Pair> points;
};

// Uses the first two entries of each row; at() throws on a row shorter than two.
std::vector<Pair> pairs_of(const std::vector<std::vector<double>>& rows) {
  std::vector<Pair> out;
  for (const auto& r : rows) out.push_back({r.at(0), r.at(1)});
  return out;
}

// Gives the unit of the answer or input spec with the same name, or "" when none is found.
std::string unit_of(const FigurePlan& plan, const PlaneVector& v) {
  if (v.from_answer) {
    for (const AnswerValue& a : plan.values)
      if (a.name == v.name) return a.unit;
    return "";
  }
  const InputSpec* spec = input_spec(plan, v.name);
  return spec ? spec->unit : "";
}

// Draws the rows of points_name as dots. Dots are coloured by an answer list or a vector input as
// long as the points. Two-column matrices from answers and other inputs become squares. Input "w"
// with input "b" gives a dashed line, and every other two-entry input vector becomes a star.
std::optional<FigureBody> points_chart(const FigurePlan& plan, const std::string& points_name,
                                       const std::vector<Pair>& points, const std::vector<PlaneVector>& inputs) {
  // Colour labels: an answer list as long as the points, or a vector input.
  std::optional<std::pair<std::string, std::vector<std::string>>> labels;
  for (const AnswerValue& v : plan.values) {
    if (!v.value.is_array() || v.value.items().size() != points.size()) continue;
    const JsonArray& items = v.value.items();
    if (!std::all_of(items.begin(), items.end(), [](const Json& j) { return j.is_number() || j.is_string(); })) continue;
    std::vector<std::string> texts;
    // Non-finite numbers are shown as 0 by value_or.
    for (const Json& j : items) texts.push_back(j.is_string() ? j.as_string() : sig4(json_finite(j).value_or(0)));
    labels = std::pair{v.name, std::move(texts)};
    break;
  }
  if (!labels) {
    for (const auto& [name, value] : plan.entered) {
      const std::optional<TypedInput> t = coerced_input(input_spec(plan, name), value);
      if (!t || !t->as_vector() || t->as_vector()->size() != points.size()) continue;
      std::vector<std::string> texts;
      for (double x : *t->as_vector()) texts.push_back(sig4(x));
      labels = std::pair{name, std::move(texts)};
      break;
    }
  }
  std::vector<SquareSet> squares;
  for (const AnswerValue& v : plan.values) {
    const std::optional<NumberRows> m = json_matrix(v.value);
    // Every two-column answer matrix becomes a square set, however many rows it has.
    if (m && m->front().size() == 2) squares.push_back({v.name, pairs_of(*m)});
  }
  for (const auto& [name, value] : plan.entered) {
    if (name == points_name) continue;
    const std::optional<TypedInput> t = coerced_input(input_spec(plan, name), value);
    // Other two-column matrix inputs become square sets only with 20 rows or fewer.
    if (t && t->as_matrix() && t->as_matrix()->front().size() == 2 && t->as_matrix()->size() <= 20)
      squares.push_back({name, pairs_of(*t->as_matrix())});
  }
  std::optional<std::pair<double, double>> wb;  // w0, w1 with b below
  double b = 0;
  const PlaneVector* w = nullptr;
  for (const PlaneVector& v : inputs)
    if (v.name == "w") {
      w = &v;
      break;
    }
  // The line needs input "b" to read as a number; otherwise w becomes neither the line nor a star.
  if (w) {
    for (const auto& [name, value] : plan.entered) {
      if (name != "b") continue;
      const std::optional<std::string> text = figures::input_value_text(value);
      const std::optional<NumberAndUnit> read = text ? read_number_and_unit(*text) : std::nullopt;
      if (read) {
        wb = Pair{w->x, w->y};
        b = read->value;
      }
      break;
    }
  }
  std::vector<const PlaneVector*> stars;
  for (const PlaneVector& v : inputs)
    if (v.name != "w") stars.push_back(&v);

  // The scale covers the dots, squares and stars but not the line, which the plot clip cuts.
  std::vector<Pair> extent = points;
  for (const SquareSet& s : squares) extent.insert(extent.end(), s.points.begin(), s.points.end());
  for (const PlaneVector* s : stars) extent.push_back({s->x, s->y});
  const auto [xs, ys] = equal_scale_ranges(extent);
  if (!xs.drawable() || !ys.drawable()) return std::nullopt;

  std::string body;
  plot_frame(body, xs, ys, "First column", "Second column", plan.summary);
  open_plot_clip(body);
  if (wb) {
    const auto [w0, w1] = *wb;
    std::optional<std::pair<Pair, Pair>> line;
    // Solves w0·x + w1·y + b = 0 at both x ends, or gives a vertical line at x = -b/w0 when w1 is
    // about zero. For example, w=(1,1), b=-2 and x in [0,4] gives (0,2) to (4,-2). If both weights
    // are about zero, no line is drawn.
    if (std::fabs(w1) > 1e-300)
      line = std::pair{Pair{xs.lo, -(w0 * xs.lo + b) / w1}, Pair{xs.hi, -(w0 * xs.hi + b) / w1}};
    else if (std::fabs(w0) > 1e-300)
      line = std::pair{Pair{-b / w0, ys.lo}, Pair{-b / w0, ys.hi}};
    if (line)
      SvgElement("line")
          .attr("class", "qop-c4")
          .attr("stroke-dasharray", "6 4")
          .num("x1", xs.map(line->first.first))
          .num("y1", ys.map(line->first.second))
          .num("x2", xs.map(line->second.first))
          .num("y2", ys.map(line->second.second))
          .close(body);
  }
  std::vector<std::string> distinct;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::size_t k = 0;
    if (labels) {
      const std::string& label = labels->second[i];
      const auto it = std::find(distinct.begin(), distinct.end(), label);
      // The colour index is the label's order of first appearance.
      k = static_cast<std::size_t>(it - distinct.begin());
      if (it == distinct.end()) distinct.push_back(label);
    }
    SvgElement("circle").attr("class", class_member("qop-d", k)).num("cx", xs.map(points[i].first))
        .num("cy", ys.map(points[i].second)).attr("r", "5").close(body);
  }
  for (const SquareSet& s : squares)
    for (std::size_t i = 0; i < s.points.size() && i < 40; ++i)
      SvgElement("rect").attr("class", "qop-k").num("x", xs.map(s.points[i].first) - 6)
          .num("y", ys.map(s.points[i].second) - 6).attr("width", "12").attr("height", "12").close(body);
  for (const PlaneVector* s : stars) {
    const double x = xs.map(s->x), y = ys.map(s->y);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    std::string d;
    // The five tips are visited in star order from the top, and " Z" closes the path.
    const Pair tips[] = {{x, y - 9}, {x + 8, y + 6}, {x - 8, y - 3}, {x + 8, y - 3}, {x - 8, y + 6}};
    for (std::size_t k = 0; k < 5; ++k) {
      d += k ? " L" : "M";
      append_coord(d, tips[k].first);
      d += ',';
      append_coord(d, tips[k].second);
    }
    d += " Z";
    SvgElement("path").attr("class", "qop-m").attr("d", d).close(body);
  }
  // Closes the group opened by open_plot_clip, so the legend below is not clipped.
  body += "</g>";
  // A legend is drawn only for four or fewer distinct labels.
  if (labels && distinct.size() <= 4) {
    std::vector<LegendEntry> legend;
    for (std::size_t k = 0; k < distinct.size(); ++k)
      legend.push_back({labels->first + " " + distinct[k], class_member("qop-d", k)});
    legend_row(body, legend);
  }

  FigureBody fig;
  fig.title = "The points of " + points_name + " in the plane";
  fig.body = std::move(body);
  fig.caption = "The " + count_text(points.size()) + " rows of " + points_name +
                " as points (first column across, second up)" + (labels ? ", coloured by " + labels->first : "") + ".";
  for (const SquareSet& s : squares) fig.caption += " Squares: " + s.name + " (" + count_text(s.points.size()) + " points).";
  for (const PlaneVector* s : stars) fig.caption += " Star: " + s->name + " = (" + sig4(s->x) + ", " + sig4(s->y) + ").";
  if (wb) fig.caption += " Line: where w.x + b = 0.";
  return fig;
}

// Adds every answer that is an array of two finite numbers. It keeps only vectors whose unit
// matches the first answer's unit, and drops zero vectors while naming them in the caption. The
// chart needs at least two vectors, one of them an answer. The first five are kept, inputs before
// answers.
std::optional<FigureBody> vectors_chart(const FigurePlan& plan, std::vector<PlaneVector> vectors) {
  for (const AnswerValue& v : plan.values) {
    if (!v.value.is_array() || v.value.items().size() != 2) continue;
    const std::optional<double> x = json_finite(v.value.items()[0]), y = json_finite(v.value.items()[1]);
    if (x && y) vectors.push_back({v.name, *x, *y, true});
  }
  const auto first_answer = std::find_if(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.from_answer; });
  if (first_answer != vectors.end()) {
    const std::string unit = unit_of(plan, *first_answer);
    std::erase_if(vectors, [&](const PlaneVector& v) { return unit_of(plan, v) != unit; });
  }
  std::vector<std::string> zero;
  std::erase_if(vectors, [&](const PlaneVector& v) {
    if (v.x != 0 || v.y != 0) return false;
    zero.push_back(v.name);
    return true;
  });
  if (vectors.size() < 2 || std::none_of(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.from_answer; }))
    return std::nullopt;
  if (vectors.size() > 5) vectors.resize(5);

  // The origin is always in range, since every arrow starts there.
  std::vector<Pair> extent = {{0, 0}};
  for (const PlaneVector& v : vectors) extent.push_back({v.x, v.y});
  const auto [xs, ys] = equal_scale_ranges(extent);
  if (!xs.drawable() || !ys.drawable()) return std::nullopt;
  std::string body;
  plot_frame(body, xs, ys, "First entry", "Second entry", plan.summary);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    const PlaneVector& v = vectors[i];
    const double tx = xs.map(v.x), ty = ys.map(v.y);
    const std::string numbers = "(" + sig4(v.x) + ", " + sig4(v.y) + ")";
    texts.push_back(v.name + " = " + numbers);
    // Answers cycle through three colour classes by index; inputs share the plain class.
    const std::string line = v.from_answer ? class_member("qop-c", i % 3) : "qop-c4";
    const std::string dot = v.from_answer ? class_member("qop-d", i % 3) : "qop-d4";
    SvgElement("line").attr("class", line).num("x1", xs.map(0)).num("y1", ys.map(0)).num("x2", tx).num("y2", ty).close(body);
    SvgElement("circle").attr("class", dot).num("cx", tx).num("cy", ty).attr("r", "4.5").close(body);
    SvgElement("text").attr("class", "qop-bt").num("x", tx + 7).num("y", ty - 7).content(body, escape_xml(v.name + " " + numbers));
  }
  FigureBody fig;
  fig.title = "The vectors in the plane";
  fig.body = std::move(body);
  fig.caption = "Each vector drawn from the origin: " + joined(texts, ", ") + " (answers drawn bold).";
  if (!zero.empty()) fig.caption += " Zero (not drawn): " + joined(zero, ", ") + ".";
  return fig;
}

}  // namespace

// Two-entry vector inputs are collected as stars or vectors. The first two-column matrix with 3 to
// 400 rows becomes the points. If there is such a matrix, the points chart is drawn; otherwise the
// vectors chart is.
std::optional<FigureBody> plane_figure(const FigurePlan& plan) {
  // Not drawn when a graph is entered; the network chart shows that.
  for (const auto& entered : plan.entered)
    for (const InputSpec& s : plan.inputs)
      if (s.input_type == "edges" && s.name == entered.first) return std::nullopt;
  std::vector<PlaneVector> inputs;
  std::optional<std::pair<std::string, std::vector<Pair>>> points;
  for (const auto& [name, value] : plan.entered) {
    const std::optional<TypedInput> t = coerced_input(input_spec(plan, name), value);
    if (!t) continue;
    if (t->as_vector() && t->as_vector()->size() == 2) {
      inputs.push_back({name, t->as_vector()->at(0), t->as_vector()->at(1), false});
    } else if (t->as_matrix() && t->as_matrix()->front().size() == 2 && t->as_matrix()->size() >= 3 &&
               t->as_matrix()->size() <= 400 && !points) {
      points = std::pair{name, pairs_of(*t->as_matrix())};
    }
  }
  if (points) return points_chart(plan, points->first, points->second, inputs);
  return vectors_chart(plan, std::move(inputs));
}

}  // namespace qo::figures
