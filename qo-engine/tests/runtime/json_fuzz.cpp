// libFuzzer target: the JSON reader never crashes, and what it accepts is
// written back to text that reads as the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qo/runtime/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = qo::parse_json(text);
  if (auto* j = std::get_if<qo::Json>(&r)) {
    auto again = qo::parse_json(qo::to_json_text(*j));
    auto* k = std::get_if<qo::Json>(&again);
    if (k == nullptr || !(*k == *j)) std::abort();
  }
  return 0;
}
