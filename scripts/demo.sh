#!/usr/bin/env bash
# The worked example: builds SETUP.EXE and kitcheck, checks the example kit (examples/kit with
# the MSI package built from examples/exampletool) with kitcheck, runs SETUP.EXE /D on it twice
# under Wine, then prints the run log. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target setup >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native --target kitcheck >/dev/null
python3 scripts/demo.py
