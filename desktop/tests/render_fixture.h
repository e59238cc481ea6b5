// Figure documents written the way the figure planner writes them (one
// line, 520 by 340 view box, the figure style sheet, title and description),
// for the rendering tests and benchmark.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#include "qo/figures/svg.h"

namespace render_fixture {

inline std::string number(double x) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

// The figures module's own style sheet, so the fixtures style as real figures do.
inline const std::string_view& kStyleSheet = qo::figures::kFigureStyleSheet;

// A whole figure document around a body fragment.
inline std::string figure_document(std::string_view body, std::string_view id = "qor-hp-test-1") {
  std::string id_text(id);
  std::string out =
      "<svg class=\"qop\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"" + id_text +
      "-t\" aria-describedby=\"" + id_text +
      "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\" "
      "width=\"520\" height=\"340\"><style>";
  out += kStyleSheet;
  out += "</style><title id=\"" + id_text + "-t\">Test figure</title><desc id=\"" + id_text +
         "-d\">A figure for the tests.</desc>";
  out += body;
  out += "</svg>";
  return out;
}

// A line chart like the planner's sweeps: grid, frame, monospace tick labels,
// bold axis titles, a clipped curve of `points` points, the marked point with
// its label, and a legend.
inline std::string line_chart(int points = 41) {
  std::string body = "<defs><clipPath id=\"qor-hp-test-1-k\"><rect x=\"64\" y=\"24\" width=\"432\" height=\"250\"/>"
                     "</clipPath></defs>";
  for (int i = 0; i <= 4; ++i) {
    std::string x = std::to_string(64 + i * 108);
    std::string y = std::to_string(24 + i * 62);
    body += "<line class=\"qop-g\" x1=\"" + x + "\" y1=\"24\" x2=\"" + x + "\" y2=\"274\"/>";
    body += "<line class=\"qop-g\" x1=\"64\" y1=\"" + y + "\" x2=\"496\" y2=\"" + y + "\"/>";
    body += "<text class=\"qop-t\" x=\"" + x + "\" y=\"292\" text-anchor=\"middle\">" + std::to_string(i * 25) +
            "</text>";
    body += "<text class=\"qop-t\" x=\"58\" y=\"" + y + "\" text-anchor=\"end\" dominant-baseline=\"middle\">" +
            std::to_string(100 - i * 25) + ".0</text>";
  }
  body += "<rect class=\"qop-f\" x=\"64\" y=\"24\" width=\"432\" height=\"250\"/>";
  body += "<text class=\"qop-l\" x=\"280\" y=\"326\" text-anchor=\"middle\">PaCO2 (mmHg)</text>";
  body += "<text class=\"qop-l\" x=\"18\" y=\"149\" text-anchor=\"middle\" transform=\"rotate(-90 18 149)\">"
          "PAO2 (mmHg)</text>";
  body += "<path class=\"qop-c\" clip-path=\"url(#qor-hp-test-1-k)\" d=\"";
  for (int i = 0; i < points; ++i) {
    double t = points > 1 ? static_cast<double>(i) / (points - 1) : 0;
    double x = 64 + 432 * t;
    double y = 274 - 250 * (0.1 + 0.8 * t * t);
    body += i == 0 ? 'M' : 'L';
    body += number(x);
    body += ',';
    body += number(y);
    body += ' ';
  }
  body.pop_back();
  body += "\"/>";
  body += "<circle class=\"qop-m\" cx=\"280\" cy=\"199\" r=\"5\"/>";
  body += "<text class=\"qop-mt\" x=\"288\" y=\"190\">99.73</text>";
  body += "<rect class=\"qop-b\" x=\"380\" y=\"34\" width=\"12\" height=\"12\"/>";
  body += "<text class=\"qop-lt\" x=\"398\" y=\"45\">PAO2</text>";
  return figure_document(body);
}

}  // namespace render_fixture
