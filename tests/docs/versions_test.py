#!/usr/bin/env python3
"""One version everywhere: CHANGES.md's newest heading is the Debian changelog's newest entry
(made from it), the package's version (scripts/package-deb.sh takes it from there), what
`kitcheck --version`, `kitrun --version` and `kitsign --version` print, the version in every
man page's header, and the package file and the field test's zip that README.md and
DEVELOPING.md name.

    versions_test.py KITCHECK

Prints each place that disagrees and 'N places, N faults'.
"""

import glob
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
sys.path.insert(0, os.path.join(ROOT, "kitrun"))
import changes  # noqa: E402
import kitrun  # noqa: E402
import manpage  # noqa: E402


def debian_changelog_version():
    with tempfile.NamedTemporaryFile("w", delete=False) as out:
        out.write(changes.debian_changelog())
    try:
        return subprocess.run(["dpkg-parsechangelog", "-l", out.name, "-S", "Version"],
                              capture_output=True, text=True, check=True, timeout=60).stdout.strip()
    finally:
        os.unlink(out.name)


def man_page_versions():
    pages = sorted(glob.glob(os.path.join(ROOT, "packaging", "man", "*.[1-8]")))
    for path in pages:
        with open(path, encoding="utf-8") as page:
            header = page.readline()
        match = re.search(r'"kit tools ([^"]*)"', header)
        yield os.path.relpath(path, ROOT), match.group(1) if match else header.strip()
    match = re.search(r'"kit tools ([^"]*)"', manpage.page().split("\n")[0])
    yield "setup.ini(5), made by scripts/manpage.py", match.group(1) if match else None


def main():
    kitcheck = sys.argv[1]
    newest = changes.versions()[0][0]
    places = [("the Debian changelog made from CHANGES.md", debian_changelog_version()),
              ("kitrun --version (kitrun/kitrun/__init__.py)", kitrun.VERSION)]
    printed = subprocess.run([kitcheck, "--version"], capture_output=True, text=True,
                             timeout=60).stdout.strip()
    places.append(("kitcheck --version (kitcheck/kitoptions.cpp)",
                   printed[len("kitcheck "):] if printed.startswith("kitcheck ") else printed))
    signed = subprocess.run(["bash", os.path.join(ROOT, "scripts", "sign.sh"), "--version"],
                            capture_output=True, text=True, timeout=60).stdout.strip()
    places.append(("kitsign --version (scripts/sign.sh)", signed.rpartition(" ")[2]))
    places += list(man_page_versions())
    for document in ("README.md", "DEVELOPING.md"):
        with open(os.path.join(ROOT, document), encoding="utf-8") as text:
            text = text.read()
        for form, what in ((r"launch-kit-tools_(\d[^_]*)_amd64\.deb", "the package file"),
                           (r"fieldtest-(\d[^/ `]*)\.zip", "the field test's zip")):
            places += [("%s %s names" % (what, document), version)
                       for version in re.findall(form, text)]
    if not any(where.startswith("the package file README.md") for where, _ in places):
        places.append(("the package file README.md installs", None))
    faults = ["%s says %s, CHANGES.md's newest version is %s" % (where, version, newest)
              for where, version in places if version != newest]
    for fault in faults:
        print("FAIL: " + fault)
    print("%d places, %d faults" % (len(places), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
