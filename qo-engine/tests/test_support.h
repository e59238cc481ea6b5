// Helpers shared by the engine's tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "qo/engine.h"
#include "qo/json.h"

namespace qo::test_support {

// The JSON a test writes. One that does not parse fails the test and reads as null.
inline Json parse_ok(std::string_view text) {
  auto r = parse_json(text);
  if (const auto* e = std::get_if<JsonError>(&r)) {
    ADD_FAILURE() << "bad JSON in test: " << e->text() << ": " << text;
    return Json();
  }
  return std::get<Json>(std::move(r));
}

// Request input values as a caller gives them.
inline InputValue text(const char* t) { return InputValue::text(t); }
inline InputValue integer(std::int64_t i) { return InputValue::integer(i); }
inline InputValue floating(double f) { return InputValue::floating(f); }
inline InputValue json(const char* t) { return json_to_input_value(std::get<Json>(parse_json(t))); }

}  // namespace qo::test_support
