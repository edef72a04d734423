#!/usr/bin/env bash
# Builds SETUP.EXE and runs it with /D on the example kit (examples/kit) under Wine, then
# prints the run log. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target setup >/dev/null
python3 scripts/demo.py
