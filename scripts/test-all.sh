#!/usr/bin/env bash
# Installs every dependency, then runs all test layers:
#   1. native unit tests (GoogleTest under ctest), also under AddressSanitizer + UBSan and
#      ThreadSanitizer, and a short run of every libFuzzer target (clang);
#   2. unit tests of the Win32-facing modules, cross-built and run under Wine;
#   3. end-to-end tests of the real SETUP.EXE under Wine with Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

echo "== native unit tests"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native -j2

echo "== native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/native-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLAUNCH_SANITIZE=address,undefined >/dev/null
cmake --build build/native-asan --target unit_tests kitcheck
ctest --test-dir build/native-asan -j2 --output-on-failure

echo "== native unit tests under ThreadSanitizer (the run log shared with an agent thread)"
cmake -S . -B build/native-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLAUNCH_SANITIZE=thread >/dev/null
cmake --build build/native-tsan --target unit_tests kitcheck
ctest --test-dir build/native-tsan -j2 --output-on-failure

echo "== fuzz targets: kept regression inputs, then 5 s of fuzzing each (scripts/fuzz.sh)"
bash scripts/fuzz.sh 5

echo "== Windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows

echo "== Win32 unit tests under Wine"
python3 tests/win32/run_win32.py --build build/windows

echo "== end-to-end tests under Wine"
python3 tests/e2e/run_e2e.py --build build/windows
