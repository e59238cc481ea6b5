// Text shortening used by the drawing code until it shares the value-text
// helpers of the planner.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qo::figures {

// At most n characters (n >= 4): the first n - 3 without trailing white
// space, then "...".
std::string svg_shorten_label(std::string_view text, std::size_t n);

}  // namespace qo::figures
