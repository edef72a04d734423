#!/usr/bin/env python3
"""Checks the field test's zip as a machine with nothing installed would meet it: it holds
every file the field test needs, and every program and library in it imports only libraries
of Windows itself (objdump -p), so it starts where nothing else is installed.

    check_zip.py --build build/windows

Closes with 'zip: N passed, N failed'; exits 1 on a failure.
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
import zipfile

# Libraries every Windows the field test runs on has in its system folder.
SYSTEM_LIBRARIES = {"kernel32.dll", "user32.dll", "advapi32.dll", "shell32.dll", "msvcrt.dll",
                    "ole32.dll", "gdi32.dll"}
EXPECTED = {"FIELDTEST.EXE", "SETUP.EXE", "CHILD.EXE", "CLOSEBOX.EXE", "PLANTED.DLL", "FIELDTEST.MSI"}


def imports(path):
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", path], capture_output=True, text=True,
                          check=True).stdout
    return [line.split(":", 1)[1].strip() for line in dump.splitlines() if "DLL Name:" in line]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/windows")
    options = parser.parse_args()
    zips = glob.glob(os.path.join(options.build, "fieldtest", "fieldtest-*.zip"))
    if len(zips) != 1:
        print("zip: 0 passed, 1 failed (no single fieldtest-*.zip in %s/fieldtest)" % options.build)
        return 1
    passed = failed = 0
    with tempfile.TemporaryDirectory() as folder:
        with zipfile.ZipFile(zips[0]) as archive:
            names = archive.namelist()
            archive.extractall(folder)
        top = {name.split("/")[0] for name in names}
        files = {name.split("/", 1)[1] for name in names if "/" in name and not name.endswith("/")}
        for what, ok in (("one folder, named after the zip", top == {os.path.basename(zips[0])[:-4]}),
                         ("every file the field test needs", EXPECTED <= files)):
            print("%s %s" % ("PASS" if ok else "FAIL", what) + ("" if ok else ": %s" % sorted(files)))
            passed, failed = passed + ok, failed + (not ok)
        for name in sorted(files):
            if not name.upper().endswith((".EXE", ".DLL")):
                continue
            found = imports(os.path.join(folder, os.path.basename(zips[0])[:-4], name))
            foreign = [library for library in found if library.lower() not in SYSTEM_LIBRARIES]
            ok = not foreign and bool(found)
            print("%s %s imports %s" % ("PASS" if ok else "FAIL", name, ", ".join(found)))
            passed, failed = passed + ok, failed + (not ok)
    print("zip: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
