// A small pack for the question reader's tests: formula procedures that the
// engine computes without a native entry, and documented questions.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "qo/engine/pack.h"

namespace qo::ask::fixture {

// A pack written inline for a test: one that does not load fails the test
// and gives an empty pack.
inline Pack load_or_fail(std::string_view text) {
  // A text that fails to load records a non-fatal test failure with the loader's error, so the
  // test keeps running with an empty Pack.
  auto loaded = load_pack(text);
  if (!loaded.ok()) ADD_FAILURE() << loaded.error();
  return loaded.ok() ? std::move(*loaded) : Pack{};
}

// The pack has four non-native procedures: hp_twice and hp_half with one input; hp_press with an
// optional volume input and two outputs; and hp_sum with an integer input. Its forms are the cases
// the tests rely on. Some questions repeat with different keys, outcomes, input types or targets.
// One SOLVED form has no key, and the last form has no question; the tests reach these two by
// position from the end, so new forms must go before them.
inline constexpr const char* kPack = R"PACK({
  "model": "fixture", "version": "1",
  "kinds": {
    "pressure": {"dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa"},
    "volume": {"dim": ["0", "3", "0", "0", "0", "0", "0", "0"], "unit": "m^3"}
  },
  "relations": [],
  "procedures": [
    {"key": "hp_twice", "name": "Twice demo", "method": "y = 2 x", "primary": "y", "native": false,
     "topic": "demo", "keywords": ["doubling"],
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x", "type": "number"}],
     "outputs": [{"symbol": "y", "kind": "number", "meaning": "double of x", "expr": {"*": [{"n": 2}, {"s": "x"}]}}]},
    {"key": "hp_half", "name": "Half demo", "method": "y = x / 2", "primary": "h", "native": false,
     "topic": "demo",
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x", "type": "number"}],
     "outputs": [{"symbol": "h", "kind": "number", "meaning": "half of x", "expr": {"*": [{"n": 0.5}, {"s": "x"}]}}]},
    {"key": "hp_press", "name": "Pressure demo", "method": "q = k P", "primary": "q", "native": false,
     "topic": "demo",
     "inputs": [{"symbol": "P", "kind": "pressure", "meaning": "barometric pressure", "type": "number"},
                {"symbol": "k", "kind": "number", "meaning": "scale factor", "type": "number"},
                {"symbol": "V", "kind": "volume", "meaning": "volume", "type": "number", "required": false}],
     "outputs": [{"symbol": "q", "kind": "pressure", "meaning": "scaled pressure",
                  "expr": {"*": [{"s": "k"}, {"s": "P"}]}},
                 {"symbol": "r", "kind": "number", "meaning": "pressure ratio to one pascal",
                  "expr": {"s": "P"}}]},
    {"key": "hp_sum", "name": "Sum demo", "method": "s = sum of n", "primary": "s", "native": false,
     "topic": "demo",
     "inputs": [{"symbol": "n", "kind": "number", "meaning": "count", "type": "integer"},
                {"symbol": "f", "kind": "number", "meaning": "fraction", "type": "number"}],
     "outputs": [{"symbol": "s", "kind": "number", "meaning": "total", "expr": {"*": [{"s": "n"}, {"s": "f"}]}}]}
  ],
  "labels": {},
  "forms": [
    {"q": "twice demo: x = 3", "outcome": "SOLVED", "key": "hp_twice", "inputs": {"x": 3},
     "checks": [{"q": "twice demo: x = 4", "inputs": {"x": 4}}]},
    {"q": "twice demo with nothing", "outcome": "NEEDS_INPUT", "key": "hp_twice"},
    {"q": "tell a joke about x", "outcome": "UNRECOGNIZED_FORMAT"},
    {"q": "tell a story about x", "outcome": ""},
    {"q": "compare x = 5", "outcome": "SOLVED", "key": "hp_twice", "inputs": {"x": 5},
     "checks": [{"q": "compare x = 6", "inputs": {"x": 6}}]},
    {"q": "compare x = 5", "outcome": "SOLVED", "key": "hp_half", "inputs": {"x": 5},
     "checks": [{"q": "compare x = 6", "inputs": {"x": 6}}]},
    {"q": "mixed x = 5", "outcome": "SOLVED", "key": "hp_twice", "inputs": {"x": 5},
     "checks": [{"q": "mixed x = 6", "inputs": {"x": 6}}]},
    {"q": "mixed x = 5", "outcome": "INVALID_INPUT"},
    {"q": "pressure demo: P = 760 mmHg, k = 2.5", "outcome": "SOLVED", "key": "hp_press",
     "inputs": {"P": "760 mmHg", "k": 2.5},
     "checks": [{"q": "pressure demo: P = 761 mmHg, k = 2.5", "inputs": {"P": "761 mmHg", "k": 2.5}},
                {"q": "pressure demo: P = 760 mmHg, k = 3.5", "inputs": {"P": "760 mmHg", "k": 3.5}}]},
    {"q": "volume demo: P = 1 Pa, k = 2, V = 1.5 L", "outcome": "SOLVED", "key": "hp_press",
     "inputs": {"P": "1 Pa", "k": 2, "V": 0.0015},
     "checks": [{"q": "volume demo: P = 1 Pa, k = 2, V = 2.5 L", "inputs": {"P": "1 Pa", "k": 2, "V": 0.0025}}]},
    {"q": "sum demo: n = 3, f = 21 %", "outcome": "SOLVED", "key": "hp_sum", "inputs": {"n": 3, "f": 0.21},
     "checks": [{"q": "sum demo: n = 4, f = 21 %", "inputs": {"n": 4, "f": 0.21}},
                {"q": "sum demo: n = 3, f = 50 %", "inputs": {"n": 3, "f": 0.5}}]},
    {"q": "list demo: values (3, 4)", "outcome": "SOLVED", "key": "hp_sum", "inputs": {"n": 3, "f": 4}},
    {"q": "same demo: n = 40, f = 40", "outcome": "SOLVED", "key": "hp_sum", "inputs": {"n": 40, "f": 40}},
    {"q": "no checks demo: n = 2, f = 0.5", "outcome": "SOLVED", "key": "hp_sum", "inputs": {"n": 2, "f": 0.5},
     "checks": []},
    {"q": "unchecked demo: n = 2, f = 0.5", "outcome": "SOLVED", "key": "hp_sum", "inputs": {"n": 2, "f": 0.5}},
    {"q": "agree x = 5", "outcome": "SOLVED", "key": "hp_twice", "inputs": {"x": 5},
     "checks": [{"q": "agree x = 6", "inputs": {"x": 6}}]},
    {"q": "agree x = 5", "outcome": "SOLVED", "key": "hp_twice", "inputs": {"x": 5.0},
     "checks": [{"q": "agree x = 6", "inputs": {"x": 6.0}}]},
    {"q": "target x = 5", "outcome": "SOLVED", "key": "hp_twice", "inputs": {"x": 5}, "target": "y",
     "checks": [{"q": "target x = 6", "inputs": {"x": 6}}]},
    {"q": "target x = 5", "outcome": "SOLVED", "key": "hp_twice", "inputs": {"x": 5},
     "checks": [{"q": "target x = 6", "inputs": {"x": 6}}]},
    {"q": "keyless solved", "outcome": "SOLVED", "inputs": {}},
    {"outcome": "SOLVED"}
  ]
})PACK";

// The fixture pack, loaded once for the process.
inline const Pack& pack() {
  // The function-local static is loaded on first use. A load failure is charged to whichever test
  // first calls this function, and the empty pack then stays for the rest of the process.
  static const Pack p = load_or_fail(kPack);
  return p;
}

}  // namespace qo::ask::fixture
