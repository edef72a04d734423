#!/usr/bin/env bash
# Installs everything the build and the three test layers need on a Debian 12 machine:
# the native toolchain and test libraries, the i686 mingw-w64 cross compiler, Wine (32-bit)
# with Xvfb for the end-to-end runs, the French locale used by the language tests, and the
# Authenticode signing tool with what its test needs (OpenSSL, a software PKCS#11 token and
# OpenSSL's PKCS#11 engine). OpenSSL's headers also serve the fuzz targets as a reference SHA-256.
# wixl (msitools) builds the worked example's MSI package; lintian and dpkg-dev check and build
# the Debian package of the tools, python3-jsonschema checks kitrun's JSON report; the SARIF
# validator from the npm registry checks kitcheck's SARIF output against the 2.1.0 schema, and
# action-validator (npm) the hosted-CI workflow of the field test.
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
  libgtest-dev libgmock-dev googletest libbenchmark-dev libboost-dev
  clang libclang-rt-14-dev libssl-dev
  mingw-w64 g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386 wine64 xvfb xauth
  locales
  osslsigncode openssl softhsm2 libengine-pkcs11-openssl
  wixl msitools
  lintian python3-jsonschema dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Locales for the language tests: French (Canada and France), US English and German (kitrun).
for loc in fr_FR en_US de_DE; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
# 32-bit Wine needs a kernel that runs i386 programs. Where it cannot (no IA32 emulation),
# qemu's user-mode emulator runs them through binfmt_misc. qemu 7.2 mishandles Wine's address
# space reservation (each start takes ~50 s); the backported qemu starts a program in ~0.3 s.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  if ! dpkg -s qemu-user-static 2>/dev/null | grep -q '^Version: 1:1[0-9]'; then
    if [ ! -f /etc/apt/sources.list.d/bookworm-backports.sources ] && ! grep -rqs bookworm-backports /etc/apt/sources.list /etc/apt/sources.list.d/; then
      cat > /etc/apt/sources.list.d/bookworm-backports.sources <<'SRC'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    fi
    apt-get update -q
    apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user-static
  fi
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  [ -e "$binfmt/qemu-i386" ] && echo -1 > "$binfmt/qemu-i386"
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' > "$binfmt/register"
  /usr/lib/wine/wine --version >/dev/null
fi

# The SARIF validator, a self-contained program shipped inside its npm package. Its tests fall
# back to checking the schema's required structure themselves where it could not be installed.
sarif_tools=/opt/launch-tools/sarif
sarif_validator=$sarif_tools/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
if [ ! -x "$sarif_validator" ]; then
  command -v npm >/dev/null || { apt-get update -q && apt-get install -y -q --no-install-recommends npm; }
  mkdir -p "$sarif_tools"
  if npm install --prefix "$sarif_tools" --no-audit --no-fund --loglevel=error \
      @microsoft/sarif-multitool@5.7.0 >/dev/null; then
    chmod u+x "$sarif_validator"
  else
    echo "install-deps: the SARIF validator could not be installed" >&2
  fi
fi
# The hosted-CI workflow's checker (.github/workflows/fieldtest.yml cannot run here): an npm
# package that runs with Debian's nodejs.
action_tools=/opt/launch-tools/action-validator
if [ ! -x "$action_tools/node_modules/.bin/action-validator" ]; then
  command -v npm >/dev/null || { apt-get update -q && apt-get install -y -q --no-install-recommends npm; }
  command -v node >/dev/null || { apt-get update -q && apt-get install -y -q --no-install-recommends nodejs; }
  mkdir -p "$action_tools"
  npm install --prefix "$action_tools" --no-audit --no-fund --loglevel=error \
    @action-validator/cli@0.6.0 @action-validator/core@0.6.0 >/dev/null
fi
echo "install-deps: done"
