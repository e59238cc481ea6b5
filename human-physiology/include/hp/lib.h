// The human_physiology subject model.
#pragma once

#include <string_view>

namespace hp {

inline constexpr std::string_view kModelId = "human_physiology";

}  // namespace hp
