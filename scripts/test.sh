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

echo "== fuzz window sizes and presses for 60 s (clang, libFuzzer, ASan, UBSan)"
ensure_packages "${FUZZ_PACKAGES[@]}"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELMARIS_FUZZ=ON -DVELMARIS_TESTS=OFF -DVELMARIS_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_net
# The fuzzer adds what it finds to its first folder: a scratch copy, so the
# run leaves the repository as it was. A failing input is kept in build-fuzz/.
fuzz_corpus=$(mktemp -d)
cp fuzz/corpus/* "$fuzz_corpus"/
fuzz_status=0
./build-fuzz/fuzz/fuzz_net -max_total_time=60 -timeout=60 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$fuzz_corpus" 2>build-fuzz/fuzz.log || fuzz_status=$?
rm -rf "$fuzz_corpus"
if [ "$fuzz_status" -ne 0 ]; then
    tail -n 60 build-fuzz/fuzz.log
    exit 1
fi
fuzz_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' build-fuzz/fuzz.log)
fuzz_secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' build-fuzz/fuzz.log)
echo "fuzz_net: $fuzz_runs inputs in $fuzz_secs s, no failure"

# The package test installs the .deb on this machine and removes it again,
# so it runs only with root (or sudo) and apt, on the normal build.
if command -v apt-get >/dev/null && { [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; }; then
    echo "== package: build the .deb, install it, start the program, remove it"
    VELMARIS_PACKAGE_TEST=1 ctest --test-dir build -L package --output-on-failure
else
    echo "== package test skipped: it needs root or sudo, and apt-get"
fi
