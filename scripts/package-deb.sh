#!/usr/bin/env bash
# Builds the Debian package of the kit tools (amd64): kitcheck and kitrun as commands, the
# signing script as `kitsign`, the man pages (setup.ini(5) made from the guide), the guide
# itself (README.md, CHANGES.md, docs/) in /usr/share/doc/launch-kit-tools, and SETUP.EXE,
# KITCHECK.EXE and kitrun's starter RUNKIT.EXE (32-bit Windows programs) as data files in
# /usr/share/kitrun. The version and the Debian changelog come from CHANGES.md. The package
# lands in build/deb/; its path is the last line printed.
#
#   bash scripts/package-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$(pwd)

version=$(python3 scripts/changes.py --version)
kitrun_version=$(python3 -c 'import sys; sys.path.insert(0, "kitrun"); import kitrun; print(kitrun.VERSION)')
if [ "$kitrun_version" != "$version" ]; then
  echo "package-deb: CHANGES.md's newest version is $version, kitrun says $kitrun_version" >&2
  exit 1
fi
package=launch-kit-tools
arch=$(dpkg --print-architecture)

# The Windows programs, from the shipped 32-bit build.
cmake --preset windows >/dev/null
cmake --build --preset windows --target setup kitcheck runkit >/dev/null
# kitcheck for Linux, with Debian's hardening flags, stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build/package-native -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build/package-native --target kitcheck >/dev/null
built_version=$(build/package-native/kitcheck/kitcheck --version)
if [ "$built_version" != "kitcheck $version" ]; then
  echo "package-deb: kitcheck says '$built_version', CHANGES.md $version" >&2
  exit 1
fi

stage=build/deb/root
rm -rf build/deb
mkdir -p "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/share/kitrun" \
  "$stage/usr/lib/python3/dist-packages/kitrun" "$stage/usr/share/man/man1" \
  "$stage/usr/share/man/man5" "$stage/usr/share/doc/$package/docs"

install -m 0755 build/package-native/kitcheck/kitcheck "$stage/usr/bin/kitcheck"
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$stage/usr/bin/kitcheck"
install -m 0755 kitrun/bin/kitrun "$stage/usr/bin/kitrun"
sed '1s|^#!/usr/bin/env bash$|#!/bin/bash|' scripts/sign.sh > "$stage/usr/bin/kitsign"
chmod 0755 "$stage/usr/bin/kitsign"
sign_version=$("$stage/usr/bin/kitsign" --version)
if [ "$sign_version" != "kitsign $version" ]; then
  echo "package-deb: kitsign says '$sign_version', CHANGES.md $version" >&2
  exit 1
fi
for file in kitrun/kitrun/*.py kitrun/kitrun/report.schema.json; do
  install -m 0644 "$file" "$stage/usr/lib/python3/dist-packages/kitrun/"
done
install -m 0644 build/windows/launch/SETUP.EXE build/windows/kitcheck/KITCHECK.EXE \
  build/windows/kitrun/RUNKIT.EXE "$stage/usr/share/kitrun/"
for page in packaging/man/*.1; do
  gzip -9n < "$page" > "$stage/usr/share/man/man1/$(basename "$page").gz"
done
python3 scripts/manpage.py > build/deb/setup.ini.5
gzip -9n < build/deb/setup.ini.5 > "$stage/usr/share/man/man5/setup.ini.5.gz"
# The guide, as the checkout holds it: its links between the files stay good.
install -m 0644 README.md CHANGES.md "$stage/usr/share/doc/$package/"
install -m 0644 docs/*.md "$stage/usr/share/doc/$package/docs/"
install -m 0644 packaging/copyright "$stage/usr/share/doc/$package/copyright"
python3 scripts/changes.py --debian > build/deb/changelog
gzip -9n < build/deb/changelog > "$stage/usr/share/doc/$package/changelog.gz"
chmod -R u=rwX,go=rX "$stage"

(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
installed_size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat > "$stage/DEBIAN/control" <<CONTROL
Package: $package
Version: $version
Architecture: $arch
Maintainer: Orvanex Software <kits@orvanex.invalid>
Installed-Size: $installed_size
Depends: libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12), python3, wine, wine64, xvfb, xauth, osslsigncode
Suggests: wixl
Section: devel
Priority: optional
Homepage: https://orvanex.invalid/kit-tools
Description: tools to check, try and sign kits of a Windows launch utility
 kitcheck explains what the launch utility SETUP.EXE will do with a kit on
 each kind of Windows and reports the kit's faults; kitrun runs the kit
 under Wine as an administrator, a limited user, Windows 98 and others,
 and reports the log, message boxes, exit codes and installed files;
 kitsign signs the sealed SETUP.EXE with Authenticode. SETUP.EXE and
 KITCHECK.EXE are included for kits and Windows build servers. The 32-bit
 SETUP.EXE needs 32-bit Wine: add the i386 architecture and install
 wine32:i386.
CONTROL

# Python writes the package's byte code beside it on first use; it goes with the package.
cat > "$stage/DEBIAN/prerm" <<'PRERM'
#!/bin/sh
set -e
rm -rf /usr/lib/python3/dist-packages/kitrun/__pycache__
PRERM
chmod 0755 "$stage/DEBIAN/prerm"

deb="build/deb/${package}_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
