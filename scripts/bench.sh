#!/usr/bin/env bash
# Benchmarks (not part of the tests' pass/fail): SETUP.EXE against a minimal launcher under Wine
# - the 64-bit build under 64-bit Wine (native here, the figures that count) and the shipped
# 32-bit build under 32-bit Wine (emulated where the kernel cannot run i386 code), side by side -
# the platform's own costs, CPU time while waiting, end detection, kitrun's tries of the example
# kit cold and warm, the native micro-benchmarks, size and imports. Writes PERFORMANCE.md.
#   bash scripts/bench.sh [--runs N] [--cpu-seconds S] [--cpu-rounds R] [--skip-32]
#                         [--kitrun-rounds N] [--kitrun-only]
set -euo pipefail
cd "$(dirname "$0")/.."

windows_targets=(setup fieldtest_child fieldtest_closebox bench_minlaunch bench_stampchild bench_pollcycle
                 bench_winprobe bench_callprobe runkit)

if [[ " $* " == *" --kitrun-only "* ]]; then
  # kitrun's tries alone: the shipped 32-bit build of SETUP.EXE and kitrun's starter.
  echo "== 32-bit Windows build (MinSizeRel, as shipped): build/bench-windows"
  cmake -S . -B build/bench-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build build/bench-windows --target setup runkit
  exec python3 scripts/bench.py --windows build/bench-windows "$@"
fi

echo "== 64-bit Windows build (MinSizeRel, the measuring build): build/bench-windows64"
cmake -S . -B build/bench-windows64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/bench-windows64 --target "${windows_targets[@]}"

echo "== 32-bit Windows build (MinSizeRel, as shipped): build/bench-windows"
cmake -S . -B build/bench-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/bench-windows --target "${windows_targets[@]}"

echo "== native micro-benchmarks (Release): build/bench-release"
cmake -S . -B build/bench-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-release --target macros_bench checks_bench identity_bench kitcheck_bench \
  kitcheck

python3 scripts/bench.py --windows64 build/bench-windows64 --windows build/bench-windows \
  --native build/bench-release "$@"
