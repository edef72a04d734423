#!/usr/bin/env bash
# Benchmarks (not part of the tests' pass/fail): SETUP.EXE under Wine against a minimal
# launcher, its CPU time while it waits, its end detection, the native micro-benchmarks, its
# size and imports. Writes PERFORMANCE.md.
#   bash scripts/bench.sh [--runs N] [--cpu-seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== Windows build (MinSizeRel, as shipped): build/bench-windows"
cmake -S . -B build/bench-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/bench-windows --target setup e2e_child e2e_closebox bench_minlaunch bench_stampchild

echo "== native micro-benchmarks (Release): build/bench-release"
cmake -S . -B build/bench-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-release --target macros_bench checks_bench identity_bench kitcheck_bench

python3 scripts/bench.py --windows build/bench-windows --native build/bench-release "$@"
