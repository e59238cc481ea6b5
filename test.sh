#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, runs them again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then short benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

scripts/install-deps

echo "== build (Release)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== benchmarks (short)"
build/bench/morvane-bench --benchmark_min_time=0.01
