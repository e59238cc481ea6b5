// The matrix reader and the heat map: geometry, colours and opacities, cell
// texts up to 144 cells, label steps and widths, empty frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures/svg_check.h"
#include "qo/figures/chart_kinds.h"
#include "test_support.h"

namespace qo::figures {
namespace {

using test_support::count_of;
using test_support::expect_sound_svg;
using test_support::parse_ok;

// Renders a body inside a fixed title and caption and checks the first SVG produced; dump is
// passed through to the SVG check.
void check_document(const std::string& body, std::string_view dump = {}) {
  std::vector<FigureRecord> out;
  svg_document("", "heat", out, FigureBody{"Heat map", body, "Cells."});
  expect_sound_svg(out.at(0).svg, dump);
}

// Cell (i, j) holds i - 0.5 j, which gives both signs; for example, row 0, column 2 holds -1.
NumberRows square(std::size_t r, std::size_t c) {
  NumberRows rows(r, std::vector<double>(c));
  for (std::size_t i = 0; i < r; ++i)
    for (std::size_t j = 0; j < c; ++j) rows[i][j] = static_cast<double>(i) - static_cast<double>(j) * 0.5;
  return rows;
}

TEST(ChartHeatMap, ThreeByThreeGeometry) {
  const NumberRows rows = {{4, -2, 0}, {1, 2, 3}, {std::nan(""), -0.0, 1}};
  const std::string body = heat_map_body(rows, {"parent1 AA", "parent1 Aa", "parent1 aa"},
                                         {"parent2 AA", "parent2 Aa", "parent2 aa"}, "note");
  // Cells sit on a pitch of 70 from x = 202, are drawn 69 wide, and have their text centred 35 in;
  // the opacities fit 0.12 + 0.78 x |v| / 4, where 4 is the largest magnitude, so 4 gives 0.90, -2
  // gives 0.51 and 0 gives 0.12; negative cells take qop-hn.
  const std::string first_row =
      "<text class=\"qop-mt\" x=\"96\" y=\"20\">note</text>"
      "<rect class=\"qop-hp\" x=\"202.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.90\"/>"
      "<text class=\"qop-ht\" x=\"237.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">4</text>"
      "<rect class=\"qop-hn\" x=\"272.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.51\"/>"
      "<text class=\"qop-ht\" x=\"307.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">-2</text>"
      "<rect class=\"qop-hp\" x=\"342.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.12\"/>"
      "<text class=\"qop-ht\" x=\"377.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">0</text>";
  EXPECT_EQ(body.substr(0, first_row.size()), first_row);
  // not-a-number: an empty frame of full size; negative zero counts as not below zero
  EXPECT_NE(body.find("<rect class=\"qop-f\" x=\"202.0\" y=\"192.0\" width=\"70.0\" height=\"70.0\"/>"
                      "<rect class=\"qop-hp\" x=\"272.0\" y=\"192.0\""),
            std::string::npos);
  // Row labels end 5 left of the grid at each row centre; column labels sit 15 below the 210-high
  // grid, at 277, and long ones are cut to ".." plus their tail.
  for (const char* label :
       {"<text class=\"qop-lt\" x=\"197.0\" y=\"91.0\" text-anchor=\"end\" font-size=\"12\">parent1 AA</text>",
        "<text class=\"qop-lt\" x=\"197.0\" y=\"161.0\" text-anchor=\"end\" font-size=\"12\">parent1 Aa</text>",
        "<text class=\"qop-lt\" x=\"237.0\" y=\"277.0\" text-anchor=\"middle\" font-size=\"12\">..nt2 AA</text>"})
    EXPECT_NE(body.find(label), std::string::npos) << label;
  check_document(body, "heatmap-3x3");
}

TEST(ChartHeatMap, SizesLabelStepsAndCellTexts) {
  struct Case {
    std::size_t r, c;
    std::size_t texts;       // cell texts
    std::size_t row_labels;  // drawn row labels
    std::string col_label;   // first column label as drawn
    std::string font;        // cell or label font size written
  };
  // 12 x 12 is the 144-cell limit for cell texts, so 13 x 12 draws none; at 40 rows every third
  // row is labelled, 14 labels in all.
  const Case cases[] = {
      {1, 2, 2, 1, "column 1", "font-size=\"14\""},
      {12, 12, 144, 12, "..", "font-size=\"8\""},  // s = 21.2: labels of 2 characters
      {13, 12, 0, 13, "..", "font-size=\"12\""},   // labels 0.6 s = 11.7, written 12
      {40, 40, 0, 14, "..", "font-size=\"8\""},  // step 3: rows 0, 3, ... 39
  };
  for (const Case& k : cases) {
    std::vector<std::string> rl, cl;
    for (std::size_t i = 0; i < k.r; ++i) rl.push_back("row " + std::to_string(i + 1));
    for (std::size_t j = 0; j < k.c; ++j) cl.push_back("column " + std::to_string(j + 1));
    const std::string body = heat_map_body(square(k.r, k.c), rl, cl, "");
    EXPECT_EQ(count_of(body, "class=\"qop-ht\""), k.texts) << k.r << "x" << k.c;
    EXPECT_EQ(count_of(body, "text-anchor=\"end\""), k.row_labels) << k.r << "x" << k.c;
    EXPECT_NE(body.find(">" + k.col_label + "</text>"), std::string::npos) << k.r << "x" << k.c;
    EXPECT_NE(body.find(k.font), std::string::npos) << k.r << "x" << k.c;
    // Only the 40 x 40 body is dumped.
    check_document(body, k.r == 40 ? "heatmap-40x40" : "");
  }
  // A 1 by 1 table: one cell of 70 in the middle of the band.
  const std::string single = heat_map_body({{-3}}, {"r"}, {"c"}, "");
  // The lone cell sits at x = 272, the middle column of the 3 x 3 case, and as its own largest
  // magnitude -3 gets 0.90.
  EXPECT_EQ(single,
            "<rect class=\"qop-hn\" x=\"272.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.90\"/>"
            "<text class=\"qop-ht\" x=\"307.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">-3</text>"
            "<text class=\"qop-lt\" x=\"267.0\" y=\"91.0\" text-anchor=\"end\" font-size=\"12\">r</text>"
            "<text class=\"qop-lt\" x=\"307.0\" y=\"137.0\" text-anchor=\"middle\" font-size=\"12\">c</text>");
  // A 1 by 2 table: cells of 70 centred, column labels just below them.
  const std::string one = heat_map_body({{1, 2}}, {}, {"a", "b"}, "");
  // The pair starts at 237 and spans 237 to 377, so it is centred on 307 like the single cell.
  EXPECT_NE(one.find("<rect class=\"qop-hp\" x=\"237.0\" y=\"52.0\""), std::string::npos);
  EXPECT_NE(one.find("y=\"137.0\" text-anchor=\"middle\" font-size=\"12\">a</text>"), std::string::npos);
}

TEST(ChartHeatMap, AllZeroTableHasTheLeastOpacity) {
  const std::string body = heat_map_body({{0, 0}, {0, -0.0}}, {}, {}, "");
  // Even when the largest magnitude is zero, every cell gets the least opacity, -0.0 included.
  EXPECT_EQ(count_of(body, "fill-opacity=\"0.12\""), 4u);
}

TEST(ChartHeatMap, MatrixReader) {
  // Rectangular arrays of number rows are accepted.
  EXPECT_EQ(json_matrix(parse_ok("[[1, 2], [3, 4]]")), (NumberRows{{1, 2}, {3, 4}}));
  EXPECT_EQ(json_matrix(parse_ok("[[5]]")), (NumberRows{{5}}));
  std::string rows41 = "[";
  for (int i = 0; i < 41; ++i) rows41 += i ? ",[1]" : "[1]";
  rows41 += "]";
  std::string cols41 = "[[";
  for (int i = 0; i < 41; ++i) cols41 += i ? ",1" : "1";
  cols41 += "]]";
  // Rejected: ragged rows, no rows, an empty row, 41 rows, 41 columns, a string, a number too
  // large for a double (1e999), a flat array, an object and a boolean.
  for (const std::string& bad : {std::string("[[1, 2], [3]]"), std::string("[]"), std::string("[[]]"), rows41, cols41,
                                 std::string("[[1, \"2\"]]"), std::string("[[1e999]]"), std::string("[1, 2]"),
                                 std::string("{\"a\": [1]}"), std::string("[[true]]")})
    EXPECT_EQ(json_matrix(parse_ok(bad)), std::nullopt) << bad;
}

}  // namespace
}  // namespace qo::figures
