#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)
echo "== build"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build with sanitizers"
cmake -S . -B build-asan -G Ninja -DVELMARIS_SANITIZE=ON -DVELMARIS_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The package test installs the .deb on this machine and removes it again,
# so it runs only with root (or sudo) and apt, on the normal build.
if command -v apt-get >/dev/null && { [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; }; then
    echo "== package: build the .deb, install it, start the program, remove it"
    VELMARIS_PACKAGE_TEST=1 ctest --test-dir build -L package --output-on-failure
else
    echo "== package test skipped: it needs root or sudo, and apt-get"
fi
