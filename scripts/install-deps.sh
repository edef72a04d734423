#!/usr/bin/env bash
# Installs everything the build and the three test layers need on a Debian 12 machine:
# the native toolchain and test libraries, the i686 mingw-w64 cross compiler, Wine (32-bit)
# with Xvfb for the end-to-end runs, and the French locale used by the language tests.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

need_root() { if [ "$(id -u)" -ne 0 ]; then exec sudo -E bash "$0" "$@"; fi; }
need_root "$@"

export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi

packages=(
  build-essential cmake ninja-build python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  mingw-w64 g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386 wine64 xvfb xauth
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Locales for the language tests: French (Canada and France) and US English.
for loc in fr_FR en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
echo "install-deps: done"
