#include "qo/ask/input_lists.h"

#include <algorithm>
#include <string_view>

namespace qo {

InputValue clone_input_value(const InputValue& value) {
  // Every variant owns its payload (JSON values hold no shared parts), so a
  // copy is already deep.
  return value;
}

RequestInputs clone_input_list(const RequestInputs& inputs) {
  RequestInputs out;
  out.reserve(inputs.size());
  for (const auto& [name, value] : inputs) out.emplace_back(name, clone_input_value(value));
  return out;
}

void sort_strings(std::vector<std::string>& texts) {
  // std::string's ordering compares chars, which may be signed; compare bytes.
  std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  });
}

void dedup_strings(std::vector<std::string>& texts) {
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

}  // namespace qo
