#!/usr/bin/env bash
# Installs every dependency, then runs all test layers:
#   1. native unit tests (GoogleTest under ctest, each test in a process of its own), also under
#      AddressSanitizer + UBSan and ThreadSanitizer (all tests in one process), and a short run
#      of every libFuzzer target (clang);
#   2. unit tests of the Win32-facing modules, cross-built and run under Wine;
#   3. end-to-end tests of the real SETUP.EXE under Wine with Xvfb;
#   4. the 64-bit measuring build (SETUP.EXE and the end-to-end helpers, not the unit tests) and
#      a short end-to-end smoke run of it under 64-bit Wine, so that build cannot rot;
#   5. kitrun's tests on the example kit;
#   6. the field test's zip: its programs' imports, then FIELDTEST.EXE under Wine in a 32-bit and
#      a 64-bit prefix (layers 2 to 6 in two waves of two slots, each layer in its own prefix;
#      the fuzz run and the 64-bit build go beside the first wave), and the form of its
#      hosted-CI workflow;
#   7. the Debian package: built, checked with lintian, installed, used, removed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Every step's heading says how long the run has taken so far, so a slow step shows in CI's log.
started_all=$(date +%s)
step() { echo "== $* (at $(( $(date +%s) - started_all )) s)"; }

step "native unit tests"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native -j2

# The sanitizer builds run the unit tests in one process (ctest above ran each in its own): a
# sanitized process takes longer to start than most tests take to run. The kitcheck reports
# test runs through ctest as before.
sanitized_tests() {
  "$1/tests/unit/unit_tests" --gtest_brief=1
  ctest --test-dir "$1" -R '^kitcheck_reports$' --output-on-failure
}

step "native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan
sanitized_tests build/native-asan

step "native unit tests under ThreadSanitizer (the run log shared with an agent thread)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
sanitized_tests build/native-tsan

step "Windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows

step "the field test's zip: every program imports only Windows' own libraries; its hosted-CI workflow's form"
python3 tests/fieldtest/check_zip.py --build build/windows
/opt/launch-tools/action-validator/node_modules/.bin/action-validator .github/workflows/fieldtest.yml
echo "workflow: 1 passed, 0 failed"

# The Wine layers run in two waves, the layers of a wave at once, each in a prefix of its own
# (Wine runs wait more than they compute, but on a 2-core machine emulating 32-bit Wine more
# than two layers at once stretch the runs past their time limits): first the Win32 unit tests
# beside the end-to-end tests through kitrun's harness, then kitrun's own tests (one prefix per
# kitrun command) beside a short end-to-end smoke run of the 64-bit build under 64-bit Wine, so
# that build cannot rot. Each layer's output is printed when its wave is done.
# The Wine layers leave a core idle much of the time, so the work that only computes and that
# no Wine layer of the first wave needs runs beside the first wave at the lowest priority: the
# fuzz targets, then the 64-bit build, which the second wave runs.
logs=build/test-logs
rm -rf "$logs" && mkdir -p "$logs"
failed=0
layers=()
layer() {
  local name=$1; shift
  layers+=("$name")
  ( set +e; started=$(date +%s); "$@" > "$logs/$name.txt" 2>&1; echo $? > "$logs/$name.rc"
    echo "$(( $(date +%s) - started ))" > "$logs/$name.seconds" ) &
}
report_wave() {
  wait
  for name in "${layers[@]}"; do
    echo "== $name ($(cat "$logs/$name.seconds") s)"
    cat "$logs/$name.txt"
    [ "$(cat "$logs/$name.rc")" = 0 ] || { echo "== $name FAILED"; failed=1; }
  done
  layers=()
}
# The field test runs after the layer of its slot that ends first (the Win32 unit tests, the
# 64-bit smoke run), in a prefix of its own: 32-bit in the first wave, 64-bit in the second.
step "Wine layers, first wave: Win32 unit tests then the field test in a 32-bit prefix, end-to-end tests; beside them the fuzz targets and the 64-bit build"
layer win32-then-fieldtest32 bash -c '
  status=0
  python3 tests/win32/run_win32.py --build build/windows || status=1
  python3 tests/fieldtest/run_fieldtest.py --build build/windows --arch win32 || status=1
  exit $status'
layer e2e python3 tests/e2e/run_e2e.py --build build/windows
layer fuzz-and-64-bit-build nice -n 19 bash -c '
  set -e
  echo "== fuzz targets: kept regression inputs, then 5 s of fuzzing each (scripts/fuzz.sh)"
  bash scripts/fuzz.sh 5
  echo "== 64-bit build (SETUP.EXE, the end-to-end helpers and kitrun'"'"'s starter)"
  cmake --preset windows64 >/dev/null
  cmake --build --preset windows64 --target setup fieldtest_child fieldtest_closebox e2e_sessionmsg \
    e2e_starter fieldtest_planted runkit'
report_wave
step "Wine layers, second wave: kitrun, 64-bit smoke run then the field test in a 64-bit prefix"
layer kitrun python3 kitrun/tests/test_kitrun.py --build build/windows
layer e2e64-then-fieldtest64 bash -c '
  status=0
  python3 tests/e2e/run_e2e.py --build build/windows64 --wine64 \
    -k test_debug_switch_writes_banner_and_command_line \
    -k test_agent_lines_surround_the_script \
    -k test_environment_references_are_expanded_for_log_and_child \
    -k test_program_files_and_date_offset_tokens \
    -k test_progfiles_is_the_program_files_folder_of_the_build \
    -k test_one_shipped_language_wins_whatever_the_locale \
    -k test_session_end_gives_up_the_wait || status=1
  python3 tests/fieldtest/run_fieldtest.py --build build/windows --arch win64 || status=1
  exit $status'
report_wave
[ "$failed" = 0 ]

step "Debian package: built, lintian, installed, used from PATH, removed"
bash tests/package/test_package.sh
step "all tests passed"
