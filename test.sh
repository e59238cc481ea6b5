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

echo "== self-test (Release program)"
selftest_status=0
selftest_report=$(build/desktop/morvane-human-physiology --selftest) || selftest_status=$?
printf '%s\n' "$selftest_report"
if [ "$selftest_status" -ne 0 ] || [[ "$(printf '%s\n' "$selftest_report" | tail -n 1)" != *"=> PASS" ]]; then
  echo "the self-test did not end in PASS"
  exit 1
fi

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== benchmarks (short)"
build/bench/morvane-bench --benchmark_min_time=0.01
