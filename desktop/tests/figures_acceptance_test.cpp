// Every worked example of the model gets one to four figures, each a sound
// SVG document that librsvg draws.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "desktop/data.h"
#include "desktop/render.h"
#include "hp/lib.h"
#include "worked_example.h"
#include "qo/figures/figures.h"
#include "qo/runtime/py.h"

namespace {

using desktop::testing::SolvedExample;
using desktop::testing::solve_example;

// The value of every attribute `name="..."` in the text.
std::vector<std::string> attribute_values(std::string_view svg, std::string_view name) {
  std::vector<std::string> out;
  // The leading space keeps a search for x=" from matching inside cx=" or rx=".
  std::string needle = " ";
  needle.append(name);
  needle.append("=\"");
  for (std::size_t p = svg.find(needle); p != std::string_view::npos; p = svg.find(needle, p + 1)) {
    const std::size_t s = p + needle.size();
    const std::size_t e = svg.find('"', s);
    // If no closing quote follows, e is npos and the substring runs to the end of the text.
    out.emplace_back(svg.substr(s, e - s));
  }
  return out;
}

// A plain finite decimal: optional "-", digits, optional point and digits.
bool plain_decimal(std::string_view t) {
  // Exponents, a leading "+", ".5", "5." and words such as "nan" are all rejected. For example,
  // "-0.25" passes, while "3." fails because no digit follows the point.
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  const std::size_t d0 = i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  if (i == d0) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    const std::size_t f0 = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i == f0) return false;
  }
  return i == t.size();
}

// Numbers of path data: the tokens between command letters, commas and blanks.
std::vector<std::string> path_numbers(std::string_view d) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : d) {
    // Only letters, commas and spaces split the tokens. So "10-5" stays one token and fails
    // plain_decimal, and any exponent letter splits a number into pieces.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == ',' || c == ' ') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool non_blank(const desktop::FigureImage& img) {
  std::size_t painted = 0;
  // Alpha is every fourth byte, starting at index 3. A figure counts as drawn once more than 100
  // pixels have nonzero alpha.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) painted += img.rgba[i] != 0;
  return painted > 100;
}

TEST(FiguresOfWorkedExamples, EveryExampleGetsOneToFourSoundFigures) {
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  std::map<std::size_t, std::size_t> histogram;
  std::size_t examples = 0;
  for (const auto& proc : pack.procedures) {
    SCOPED_TRACE(proc.key);
    std::optional<SolvedExample> example = solve_example(pack, proc.key);
    ASSERT_TRUE(example);
    ASSERT_EQ(example->answer.outcome, "SOLVED") << example->answer.message;
    ++examples;
    // The answer is moved into the CachedAnswer, so example->answer must not be read after this
    // call.
    auto figures = qo::build_figures(pack, proc.key, example->inputs, std::nullopt, std::nullopt, std::nullopt,
                                     qo::CachedAnswer{std::move(example->answer), example->steps});
    ++histogram[figures.size()];
    EXPECT_GE(figures.size(), 1u);
    EXPECT_LE(figures.size(), 4u);
    std::set<std::string> ids;
    for (const auto& f : figures) {
      SCOPED_TRACE(f.slug);
      EXPECT_FALSE(f.title.empty());
      EXPECT_FALSE(f.caption.empty());
      // Every figure must use the same 520 by 340 view box.
      EXPECT_NE(f.svg.find("viewBox=\"0 0 520 340\""), std::string::npos);
      for (const char* attr : {"x", "y", "width", "height", "cx", "cy", "r", "x1", "y1", "x2", "y2"})
        for (const auto& v : attribute_values(f.svg, attr)) EXPECT_TRUE(plain_decimal(v)) << attr << "=" << v;
      for (const auto& d : attribute_values(f.svg, "d"))
        for (const auto& n : path_numbers(d)) EXPECT_TRUE(plain_decimal(n)) << "d: " << n;
      // The id set spans all figures of one example, so an id repeated in two of its figures also
      // fails.
      for (const auto& id : attribute_values(f.svg, "id")) EXPECT_TRUE(ids.insert(id).second) << "repeated id " << id;
      auto image = desktop::render_svg(f.svg, false, 1.0f);
      ASSERT_TRUE(image) << "librsvg refused the document";
      EXPECT_TRUE(non_blank(*image));
    }
  }
  // The total of 96 procedures is the same as the catalog count in the form test.
  EXPECT_EQ(examples, 96u);
  std::cout << "figures per worked example:";
  for (auto [n, count] : histogram) std::cout << " " << n << ": " << count;
  std::cout << "\n";
}

}  // namespace
