// Whole-number texts read by the engine's input readers.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qo::number_text {

// An optional "-" followed by ASCII digits only, within the signed 64-bit
// range ("-0" gives 0). The text of a JSON number decides this, not its value.
inline std::optional<std::int64_t> read_i64(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (const char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::int64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// ASCII digits only, within the unsigned 64-bit range.
inline std::optional<std::uint64_t> read_u64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace qo::number_text
