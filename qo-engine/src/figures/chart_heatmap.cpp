// The matrix heat map: a table of numbers as square cells coloured by sign,
// with an opacity that grows with the number's size.
#include <algorithm>
#include <cmath>

#include "qo/figures/chart_kinds.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/pyfmt.h"

namespace qo::figures {

// Accepts 1 to 40 rows, each fully numeric through json_numbers, all with the same column count of
// 1 to 40; any failure gives nullopt.
std::optional<NumberRows> json_matrix(const Json& value) {
  if (!value.is_array() || value.items().empty() || value.items().size() > 40) return std::nullopt;
  NumberRows rows;
  for (const Json& item : value.items()) {
    if (!item.is_array()) return std::nullopt;
    std::optional<std::vector<double>> row = json_numbers(item.items());
    if (!row) return std::nullopt;
    rows.push_back(std::move(*row));
  }
  const std::size_t c = rows.front().size();
  if (c < 1 || c > 40) return std::nullopt;
  for (const auto& row : rows)
    if (row.size() != c) return std::nullopt;
  return rows;
}

std::string heat_map_body(const NumberRows& rows, const std::vector<std::string>& row_labels,
                          const std::vector<std::string>& column_labels, std::string_view note) {
  std::string body;
  corner_note(body, note);
  // An empty table yields only the corner note.
  if (rows.empty() || rows.front().empty()) return body;
  const double r = static_cast<double>(rows.size());
  const double c = static_cast<double>(rows.front().size());
  // The cell side fits 394 px across and 254 px down, capped at 70. For example, a 3 by 3 table
  // gets min(131.3, 84.7, 70) = 70, so x0 = (394 - 210) / 2 + 110 = 202, fs = 14 and lf = 12.
  const double s = std::min({394 / c, 254 / r, 70.0});
  const double x0 = (394 - s * c) / 2 + 110;
  const double fs = std::min(14.0, std::max(8.0, 0.32 * s));
  const double lf = std::max(8.0, std::min(12.0, 0.6 * s));
  // m is the largest finite magnitude and scales every cell's opacity.
  double m = 0;
  for (const auto& row : rows)
    for (double v : row)
      if (std::isfinite(v)) m = std::max(m, std::fabs(v));
  // Numbers are written in cells only up to 144 cells, such as 12 by 12.
  const bool texts = c * r <= 144;

  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      const double v = rows[i][j];
      const double x = x0 + static_cast<double>(j) * s;
      const double y = 52 + static_cast<double>(i) * s;
      // Non-finite cells get a full-size neutral square and no text.
      if (!std::isfinite(v)) {
        SvgElement("rect").attr("class", "qop-f").num("x", x).num("y", y).num("width", s).num("height", s).close(body);
        continue;
      }
      // Opacity rises linearly from 0.12 to 0.90 with |v|/m. For example, m=10 and v=-5 gives 0.51
      // with the negative class. Cells are 1 px short to leave a gap.
      const double o = m > 0 ? std::fabs(v) * 0.78 / m + 0.12 : 0.12;
      SvgElement("rect")
          .attr("class", v < 0 ? "qop-hn" : "qop-hp")
          .num("x", x)
          .num("y", y)
          .num("width", s - 1)
          .num("height", s - 1)
          .num("fill-opacity", o, 2)
          .close(body);
      if (texts)
        SvgElement("text")
            .attr("class", "qop-ht")
            .num("x", x + s / 2)
            .num("y", y + s / 2 + 0.35 * fs)
            .attr("text-anchor", "middle")
            .num("font-size", fs, 0)
            .content(body, escape_xml(format_significant(3, v)));
    }
  }

  // Rows are labelled at every row_step-th index to keep about 16 labels. For example, 40 rows
  // give a step of 3, so 14 labels.
  const std::size_t row_step = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(r / 16)), 1);
  for (std::size_t k = 0; k < row_labels.size(); k += row_step)
    SvgElement("text")
        .attr("class", "qop-lt")
        .num("x", x0 - 5)
        .num("y", 52 + (static_cast<double>(k) + 0.5) * s + 4)
        .attr("text-anchor", "end")
        .num("font-size", lf, 0)
        .content(body, escape_xml(shorten_label(row_labels[k], 10)));

  const std::size_t col_step = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(c / 16)), 1);
  // The column label width grows with the space per label, capped at 8, and any result below 3
  // becomes 2. For example, s=70 with step 1 gives 9, capped to 8.
  const double w_raw = std::trunc(s * static_cast<double>(col_step) / 7.5);
  std::size_t w = w_raw > 0 ? static_cast<std::size_t>(std::min(w_raw, 8.0)) : 0;
  if (w < 3) w = 2;
  for (std::size_t k = 0; k < column_labels.size(); k += col_step)
    SvgElement("text")
        .attr("class", "qop-lt")
        .num("x", x0 + (static_cast<double>(k) + 0.5) * s)
        .num("y", 52 + r * s + 15)
        .attr("text-anchor", "middle")
        .num("font-size", lf, 0)
        .content(body, escape_xml(shorten_left(column_labels[k], w)));
  return body;
}

}  // namespace qo::figures
