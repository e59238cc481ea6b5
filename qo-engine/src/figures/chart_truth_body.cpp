// Drawing of truth tables and Karnaugh maps from computed cells.
#include <algorithm>
#include <cmath>

#include "qo/figures/chart_kinds.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/pyfmt.h"

namespace qo::figures {

namespace {

// Bits of g written most significant first, `digits` of them.
std::string gray_code_label(std::size_t g, std::size_t digits) {
  std::string out;
  // Counts k from digits - 1 down to 0: g = 3 with two digits gives "11".
  for (std::size_t k = digits; k-- > 0;) out += ((g >> k) & 1) ? '1' : '0';
  return out;
}

// Reflected Gray code: j = 0, 1, 2, 3 give 0, 1, 3, 2, so neighbouring map rows and columns differ
// in one variable.
std::size_t gray(std::size_t j) { return j ^ (j >> 1); }

// Joins items[from, to) with sep; the Karnaugh map uses it to split the variables between its two
// axes.
std::string joined(const std::vector<std::string>& items, std::size_t from, std::size_t to, std::string_view sep) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += sep;
    out += items[i];
  }
  return out;
}

// A computed cell: its filled box and its value.
void defined_cell(std::string& body, double v, double bx, double by, double bw, double bh, double tx, double ty,
                  double font) {
  // A zero value gets class qop-b4 and any other value qop-b.
  SvgElement("rect").attr("class", v == 0 ? "qop-b4" : "qop-b").num("x", bx).num("y", by).num("width", bw).num("height", bh).close(body);
  SvgElement("text")
      .attr("class", "qop-bt")
      .num("x", tx)
      .num("y", ty)
      .attr("text-anchor", "middle")
      .num("font-size", font, 0)
      .content(body, escape_xml(format_significant(4, v)));
}

void ring(std::string& body, double x, double y, double w, double h) {
  SvgElement("rect").attr("class", "qop-k").num("x", x).num("y", y).num("width", w).num("height", h).close(body);
}

}  // namespace

std::string truth_table_body(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                             std::optional<std::size_t> ringed, std::string_view note) {
  std::string body;
  corner_note(body, note);
  const std::size_t n = variables.size();
  const std::size_t rows = std::size_t(1) << n;
  const double d = static_cast<double>(rows);
  const double c = static_cast<double>(n + columns.size());
  // The header and one line per row share 300 units of height, at most 24 each, below a 34-unit
  // top; columns share 440 units, at most 72, centered in 520. Three variables and two columns
  // give h = 24, y0 = 76, w = 72, x0 = 80 and font 14.
  const double h = std::min(300 / (d + 1), 24.0);
  const double y0 = (300 - h * (d + 1)) / 2 + 34;
  const double w = std::min(440 / c, 72.0);
  const double x0 = (520 - c * w) / 2;
  const double font = std::clamp(0.72 * h, 8.0, 14.0);
  const double baseline = 0.72 * h;
  // Names get about one character per 6.8 units of column width, never fewer than 3; a 72-unit
  // column allows 10.
  const std::size_t name_chars = std::max<std::size_t>(static_cast<std::size_t>(std::floor(w / 6.8)), 3);

  for (std::size_t k = 0; k < n + columns.size(); ++k) {
    const std::string& name = k < n ? variables[k] : columns[k - n].name;
    SvgElement("text")
        .attr("class", "qop-bt")
        .num("x", x0 + (static_cast<double>(k) + 0.5) * w)
        .num("y", y0 + baseline)
        .attr("text-anchor", "middle")
        .num("font-size", font, 0)
        .content(body, escape_xml(shorten_label(name, name_chars)));
  }
  // One line separates variable columns from computed ones, the other the header from the rows.
  const double split = x0 + static_cast<double>(n) * w;
  SvgElement("line").attr("class", "qop-g").num("x1", split).num("y1", y0).num("x2", split).num("y2", y0 + (d + 1) * h).close(body);
  SvgElement("line").attr("class", "qop-g").num("x1", x0).num("y1", y0 + h).num("x2", x0 + c * w).num("y2", y0 + h).close(body);

  for (std::size_t r = 0; r < rows; ++r) {
    const double yr = y0 + (static_cast<double>(r) + 1) * h;
    // Variable 0 is written as the high bit, the order in which the rows were computed.
    for (std::size_t i = 0; i < n; ++i)
      SvgElement("text")
          .attr("class", "qop-t")
          .num("x", x0 + (static_cast<double>(i) + 0.5) * w)
          .num("y", yr + baseline)
          .attr("text-anchor", "middle")
          .num("font-size", font, 0)
          .content(body, ((r >> (n - 1 - i)) & 1) ? "1" : "0");
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const double xk = x0 + static_cast<double>(n + k) * w;
      // A column shorter than the table, like an undefined cell, shows "-".
      const TruthCell cell = r < columns[k].cells.size() ? columns[k].cells[r] : TruthCell{};
      if (cell.defined)
        defined_cell(body, cell.value, xk + 3, yr + 1, w - 6, h - 2, xk + w / 2, yr + baseline, font);
      else
        SvgElement("text")
            .attr("class", "qop-t")
            .num("x", xk + w / 2)
            .num("y", yr + baseline)
            .attr("text-anchor", "middle")
            .num("font-size", font, 0)
            .content(body, "-");
    }
    // The ring spans the whole row and stands 2 units out on each side.
    if (ringed && *ringed == r) ring(body, x0 - 2, yr, c * w + 4, h);
  }
  return body;
}

std::string karnaugh_map_body(const std::vector<std::string>& variables, const std::vector<TruthCell>& cells,
                              std::optional<std::size_t> ringed, std::string_view note) {
  std::string body;
  corner_note(body, note);
  const std::size_t n = variables.size();
  // The first n / 2 variables index the rows and the rest the columns: five variables give a 4 by
  // 8 map and cells of min(47.5, 60, 48) = 47.5; six give 8 by 8 and cells of 30.
  const std::size_t row_vars = n / 2;
  const std::size_t col_vars = n - row_vars;
  const std::size_t rows = std::size_t(1) << row_vars;
  const std::size_t cols = std::size_t(1) << col_vars;
  const double R = static_cast<double>(rows);
  const double C = static_cast<double>(cols);
  const double s = std::min({380 / C, 240 / R, 48.0});
  const double gx = (380 - C * s) / 2 + 120;
  const double font = std::clamp(0.4 * s, 8.0, 14.0);

  // Column variables are titled above the map, row variables to its left.
  SvgElement("text").attr("class", "qop-l").num("x", gx + C * s / 2).attr("y", "48").attr("text-anchor", "middle")
      .content(body, escape_xml(joined(variables, row_vars, n, " ")));
  SvgElement("text").attr("class", "qop-l").num("x", gx - 40).num("y", 68).attr("text-anchor", "end")
      .content(body, escape_xml(joined(variables, 0, row_vars, " ")));
  for (std::size_t j = 0; j < cols; ++j)
    SvgElement("text").attr("class", "qop-lt").num("x", gx + (static_cast<double>(j) + 0.5) * s).num("y", 68)
        .attr("text-anchor", "middle").content(body, gray_code_label(gray(j), col_vars));

  for (std::size_t e = 0; e < rows; ++e) {
    const double ye = 74 + static_cast<double>(e) * s;
    SvgElement("text").attr("class", "qop-lt").num("x", gx - 6).num("y", ye + s / 2 + 4).attr("text-anchor", "end")
        .content(body, gray_code_label(gray(e), row_vars));
    for (std::size_t j = 0; j < cols; ++j) {
      const double xj = gx + static_cast<double>(j) * s;
      // The row's Gray code gives the high bits and the column's the low bits, matching the cell
      // order: with five variables, e = 2 and j = 3 give (3 << 3) | 2 = 26.
      const std::size_t row = (gray(e) << col_vars) | gray(j);
      const TruthCell cell = row < cells.size() ? cells[row] : TruthCell{};
      if (cell.defined)
        defined_cell(body, cell.value, xj, ye, s - 2, s - 2, xj + s / 2 - 1, ye + s / 2 + 0.35 * font, font);
      else
        SvgElement("rect").attr("class", "qop-f").num("x", xj).num("y", ye).num("width", s - 2).num("height", s - 2).close(body);
      if (ringed && *ringed == row) ring(body, xj - 2, ye - 2, s + 2, s + 2);
    }
  }
  return body;
}

}  // namespace qo::figures
