// Lenient reading of JSON replies: a member that is missing or of another
// type reads as absent (the value itself may be anything; Json::get finds no
// member in what is not an object).
#pragma once

#include <string>
#include <string_view>

#include "qo/runtime/json.h"

namespace desktop::detail {

// The text of the member `name`; null when there is no such text member.
inline const std::string* text_member(const qo::Json& object, std::string_view name) {
  const qo::Json* v = object.get(name);
  return v != nullptr && v->is_string() ? &v->as_string() : nullptr;
}

// The same, empty when there is no such text member.
inline std::string_view text_or_empty(const qo::Json& object, std::string_view name) {
  const std::string* text = text_member(object, name);
  return text != nullptr ? std::string_view(*text) : std::string_view();
}

}  // namespace desktop::detail
