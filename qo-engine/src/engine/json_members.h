// Lenient member reading shared by the pack and relation loaders: a member of
// the wrong type reads as absent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qo/engine/expr.h"
#include "qo/runtime/json.h"

namespace qo::json_members {

// A member of an object; nothing when `value` is not an object.
inline const Json* member(const Json& value, std::string_view key) {
  return value.is_object() ? value.get(key) : nullptr;
}

inline std::string text_member(const Json& value, std::string_view key) {
  const Json* m = member(value, key);
  return m != nullptr && m->is_string() ? m->as_string() : std::string();
}

// The texts of an array member; items that are not texts are skipped.
inline std::vector<std::string> text_list_member(const Json& value, std::string_view key) {
  std::vector<std::string> out;
  const Json* m = member(value, key);
  if (m == nullptr || !m->is_array()) return out;
  for (const Json& item : m->items())
    if (item.is_string()) out.push_back(item.as_string());
  return out;
}

inline bool bool_member(const Json& value, std::string_view key, bool fallback) {
  const Json* m = member(value, key);
  return m != nullptr && m->is_bool() ? m->as_bool() : fallback;
}

// A required expression member: a missing one decodes as null and fails.
inline TextResult<ExprNode> expr_member(const Json& value, std::string_view key) {
  const Json* m = member(value, key);
  return decode_expr(m != nullptr ? *m : Json());
}

}  // namespace qo::json_members
