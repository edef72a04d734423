#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UBSan (the CMake
# preset fuzz, in build/fuzz), then, target by target: runs every kept regression input once
# (fuzz/regressions/<target>/) and fuzzes for SECONDS_PER_TARGET seconds (default 600) from the
# seed corpus (fuzz/corpus/<target>/; new inputs go to build/fuzz/corpus/<target>/, never into
# the tree).
# Ends with a table of executions per second and coverage; fails when any target failed.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
# libFuzzer reads 0 as "no limit".
case "$seconds" in ''|*[!0-9]*|0) echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET > 0]" >&2; exit 2 ;; esac
build=build/fuzz

cmake --preset fuzz >/dev/null
nice cmake --build --preset fuzz

mkdir -p "$build/corpus" "$build/logs" "$build/artifacts"
summary=()
failed=0
for source in fuzz/*_fuzzer.cpp; do
  target=$(basename "$source" _fuzzer.cpp)
  program="$build/fuzz/${target}_fuzzer"
  log="$build/logs/$target.log"
  status=ok

  regressions=()
  if [ -d "fuzz/regressions/$target" ]; then
    for file in "fuzz/regressions/$target"/*; do [ -f "$file" ] && regressions+=("$file"); done
  fi
  if [ "${#regressions[@]}" -gt 0 ]; then
    if ! "$program" "${regressions[@]}" >"$build/logs/$target.regressions.log" 2>&1; then
      status=REGRESSION
      echo "fuzz: $target fails on a kept regression input; see $build/logs/$target.regressions.log"
    fi
  fi

  options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
           -artifact_prefix="$build/artifacts/$target-")
  [ -f "fuzz/dict/$target.dict" ] && options+=(-dict="fuzz/dict/$target.dict")
  mkdir -p "$build/corpus/$target"
  echo "fuzz: $target for ${seconds}s (log: $log)"
  if ! nice "$program" "${options[@]}" "$build/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    status=FAILED
    echo "fuzz: $target failed:"
    grep -E "property does not hold|ERROR|SUMMARY|Test unit written" "$log" | head -8 || true
  fi
  [ "$status" = ok ] || failed=1

  runs=$(grep -o "stat::number_of_executed_units: *[0-9]*" "$log" | grep -o "[0-9]*$" || echo "?")
  speed=$(grep -o "stat::average_exec_per_sec: *[0-9]*" "$log" | grep -o "[0-9]*$" || echo "?")
  last=$(grep "cov:" "$log" | tail -1 || true)
  cov=$(echo "$last" | grep -o "cov: [0-9]*" | grep -o "[0-9]*" || echo "?")
  ft=$(echo "$last" | grep -o "ft: [0-9]*" | grep -o "[0-9]*" || echo "?")
  corp=$(echo "$last" | grep -o "corp: [0-9]*" | grep -o "[0-9]*" || echo "?")
  summary+=("$(printf "%-14s %-10s %10s %10s %8s %8s %8s" "$target" "$status" "$runs" "$speed" \
    "$cov" "$ft" "$corp")")
done

echo
echo "fuzz summary (${seconds}s per target)"
printf "%-14s %-10s %10s %10s %8s %8s %8s\n" target status runs exec/s cov ft corpus
for line in "${summary[@]}"; do echo "$line"; done
exit "$failed"
