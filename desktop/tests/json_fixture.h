// JSON fixtures written inline in tests: a text that does not parse fails the
// test and gives null.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <variant>

#include "qo/runtime/json.h"

namespace desktop::testing {

inline qo::Json parse_fixture(std::string_view text) {
  auto r = qo::parse_json(text);
  if (auto* e = std::get_if<qo::JsonError>(&r)) {
    ADD_FAILURE() << "bad fixture " << text << ": " << e->text();
    return {};
  }
  return std::get<qo::Json>(std::move(r));
}

}  // namespace desktop::testing
