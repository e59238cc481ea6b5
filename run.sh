#!/usr/bin/env bash
# Installs what is missing, builds (Release) into build/ and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target morvane-human-physiology
exec build/desktop/morvane-human-physiology "$@"
