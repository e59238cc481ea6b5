// A text measurer for tests and benchmarks that needs no font: every
// character is `advance` times the size wide and the baseline lies
// `baseline` times the size below the top. Empty text has no glyph.
#pragma once

#include <cstddef>
#include <string_view>

#include "desktop/math_layout.h"

namespace desktop::testing {

class FixedAdvanceMeasurer : public TextMeasurer {
 public:
  FixedAdvanceMeasurer(float advance_ratio, float baseline_ratio) : advance(advance_ratio), baseline(baseline_ratio) {}

  TextMeasure measure(std::string_view text, std::string_view, float size) const override {
    std::size_t chars = 0;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    TextMeasure m;
    m.width = advance * static_cast<float>(chars) * size;
    if (chars > 0) m.baseline = baseline * size;
    return m;
  }

  float advance;
  float baseline;
};

}  // namespace desktop::testing
