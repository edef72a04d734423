#!/usr/bin/env bash
# The Debian package as a kit author gets it: built by scripts/package-deb.sh, checked with
# lintian (no tag beyond those packaging/lintian-expected.txt explains), installed with
# `apt-get install ./<package>.deb`, its guide and man pages in place, kitcheck, kitrun and
# kitsign used from PATH on the example kit (kitrun through its own tests, pointed at the
# installed command, with the installed SETUP.EXE and RUNKIT.EXE; kitsign through the guide's
# signing walkthrough), README's five-minute path and its whole path of a translated kit
# followed as written, then removed: nothing of it may stay. Runs as root (CI does).
#
#   bash tests/package/test_package.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root_dir=$(pwd)
package=launch-kit-tools
fail() { echo "package test: FAIL: $*" >&2; exit 1; }

deb=$(bash scripts/package-deb.sh | tail -1)
version=$(dpkg-deb --field "$deb" Version)
echo "package test: built $deb"

# lintian: every tag it gives must be one the expected list explains. Tags alone never make it
# fail (--fail-on none), so any other status is lintian itself failing, and a lintian that
# could not check the package must not read as one that found nothing.
lintian_status=0
lintian --fail-on none --tag-display-limit 0 --display-info "$deb" > build/deb/lintian.txt 2>&1 ||
  lintian_status=$?
if [ "$lintian_status" != 0 ]; then
  cat build/deb/lintian.txt >&2
  fail "lintian ended with status $lintian_status"
fi
unexpected=$(grep -E '^[EWI]: ' build/deb/lintian.txt | awk '{print $3}' | sort -u |
  grep -vxF -f <(grep -v '^#' packaging/lintian-expected.txt | awk 'NF {print $1}') || true)
if [ -n "$unexpected" ]; then
  cat build/deb/lintian.txt >&2
  fail "lintian tags not explained in packaging/lintian-expected.txt: $unexpected"
fi
echo "package test: lintian: $(grep -cE '^[EWI]: ' build/deb/lintian.txt || true) tags, all explained"

dpkg -s "$package" >/dev/null 2>&1 && apt-get purge -y -q "$package" >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$root_dir/$deb" >/dev/null
trap 'apt-get purge -y -q "$package" >/dev/null 2>&1 || true' EXIT

[ "$(command -v kitcheck)" = /usr/bin/kitcheck ] || fail "kitcheck is not /usr/bin/kitcheck"
[ "$(command -v kitrun)" = /usr/bin/kitrun ] || fail "kitrun is not /usr/bin/kitrun"
[ "$(command -v kitsign)" = /usr/bin/kitsign ] || fail "kitsign is not /usr/bin/kitsign"
[ "$(kitcheck --version)" = "kitcheck $version" ] || fail "kitcheck --version: $(kitcheck --version)"
[ "$(kitrun --version)" = "kitrun $version" ] || fail "kitrun --version: $(kitrun --version)"
[ "$(kitsign --version)" = "kitsign $version" ] || fail "kitsign --version: $(kitsign --version)"
usage=$(kitsign --help) || fail "kitsign --help ends with status $?"
grep -q -- '--timestamp URL' <<< "$usage" || fail "kitsign --help: $usage"
# The installed kitsign has no file of its own to sign: FILE is required, wherever it runs.
status=0
message=$(kitsign --cert author.pem --key author.key 2>&1) || status=$?
[ "$status" = 2 ] && [[ "$message" == "kitsign: no FILE given: "* ]] ||
  fail "kitsign without FILE (status $status): $message"
for page in kitcheck kitrun kitsign; do
  man -w "$page" >/dev/null 2>&1 || [ -f "/usr/share/man/man1/$page.1.gz" ] || fail "no man page $page(1)"
done
# The kit format's page, made from the guide: found by man, and it shows the keys' table.
[ "$(man -w 5 setup.ini)" = /usr/share/man/man5/setup.ini.5.gz ] || fail "man 5 setup.ini: $(man -w 5 setup.ini 2>&1)"
MANWIDTH=80 man 5 setup.ini 2>/dev/null | grep -q '^ *EnableDebug$' || fail "man 5 setup.ini shows no EnableDebug key"
# The guide, whole and as the checkout has it, with every link between its files good.
docs=/usr/share/doc/$package
for file in README.md CHANGES.md docs/*.md; do
  cmp -s "$file" "$docs/$file" || fail "$docs/$file is not the checkout's $file"
done
[ "$(ls "$docs/docs" | wc -l)" = "$(ls docs/*.md | wc -l)" ] || fail "$docs/docs holds other files: $(ls "$docs/docs")"
python3 tests/docs/docs_links_test.py "$docs" || fail "links of the installed guide"
# The package's version is CHANGES.md's newest, and the Debian changelog's.
[ "$version" = "$(python3 scripts/changes.py --version)" ] || fail "package $version, CHANGES.md $(python3 scripts/changes.py --version)"
zcat "$docs/changelog.gz" > build/deb/installed-changelog
[ "$(dpkg-parsechangelog -l build/deb/installed-changelog -S Version)" = "$version" ] ||
  fail "the installed changelog's newest version is not $version"
for file in SETUP.EXE KITCHECK.EXE RUNKIT.EXE; do
  [ -f "/usr/share/kitrun/$file" ] || fail "no /usr/share/kitrun/$file"
done

# kitcheck from PATH on the example kit, from outside the checkout.
work=$(mktemp -d)
cp -r examples/kit "$work/kit"
: > "$work/kit/ExampleTool.msi"  # the package wixl builds, as README's steps leave the kit
(cd "$work" && kitcheck kit) > "$work/kitcheck.txt" || fail "kitcheck kit: $(cat "$work/kitcheck.txt")"
grep -q '^0 errors, 0 warnings, 0 notes$' "$work/kitcheck.txt" || fail "kitcheck: $(head -3 "$work/kitcheck.txt")"
# kitcheck for Windows is the package's KITCHECK.EXE: a console PE file for i386.
python3 - <<'PY' || fail "KITCHECK.EXE is no 32-bit Windows program"
import struct
data = open("/usr/share/kitrun/KITCHECK.EXE", "rb").read(4096)
pe = struct.unpack_from("<I", data, 0x3C)[0]
assert data[pe:pe + 4] == b"PE\0\0" and struct.unpack_from("<H", data, pe + 4)[0] == 0x14C
PY
rm -rf "$work"

# README's five-minute path, as written, in a fresh folder beside a copy of examples/.
work=$(mktemp -d)
cp -r examples "$work/examples"
python3 tests/package/walkthrough.py README.md five-minutes "$work" || fail "README's five-minute path"
rm -rf "$work"

# README's whole path of a translated kit (tries as an administrator, a limited one with a
# German locale and Windows 98, sealed, signed, changed and refused), in a fresh folder.
work=$(mktemp -d)
cp -r examples "$work/examples"
python3 tests/package/walkthrough.py README.md whole-path "$work" || fail "README's whole path of a translated kit"
rm -rf "$work"

# The guide's signing walkthrough, as written, with the installed tools on a copy of the example
# kit holding the package's SETUP.EXE.
work=$(mktemp -d)
cp -r examples/kit "$work/kit"
cp /usr/share/kitrun/SETUP.EXE "$work/kit/"
python3 tests/package/walkthrough.py docs/security.md signing "$work" || fail "the signing walkthrough"
rm -rf "$work"

# kitrun from PATH: install then find it installed, and its usage errors.
(cd / && python3 "$root_dir/kitrun/tests/test_kitrun.py" --kitrun kitrun \
  -k test_admin_installs_then_finds_it_installed -k test_usage_errors_end_with_status_two) ||
  fail "kitrun from PATH"

apt-get purge -y -q "$package" >/dev/null
trap - EXIT
for path in /usr/bin/kitcheck /usr/bin/kitrun /usr/bin/kitsign /usr/share/kitrun \
    /usr/lib/python3/dist-packages/kitrun /usr/share/man/man1/kitrun.1.gz \
    /usr/share/man/man5/setup.ini.5.gz "/usr/share/doc/$package"; do
  [ ! -e "$path" ] || fail "$path is left after removal"
done
dpkg -s "$package" >/dev/null 2>&1 && fail "dpkg still knows $package"
echo "package test: passed (installed with its guide, used from PATH, five-minute path and whole path followed, removed cleanly)"
