#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMARIS_BENCH=OFF -DVELMARIS_TESTS=OFF >/dev/null
cmake --build build-run --target velmaris
exec ./build-run/velmaris
