#!/usr/bin/env python3
"""The worked example: assembles the example kit (SETUP.INI, the MSI package built with wixl,
SETUP.EXE), checks it with kitcheck, runs SETUP.EXE /D twice under Wine - the first run installs
the package through msiexec, the second finds it installed by its exact file size - and prints
the run log."""

import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import examplekit  # noqa: E402
import harness  # noqa: E402


def main():
    build = os.path.join(ROOT, "build", "windows")
    kitcheck = os.path.join(ROOT, "build", "native", "kitcheck", "kitcheck")
    environment = harness.WineEnvironment(build)
    try:
        environment.start()
        kit = examplekit.assemble(os.path.join(environment.kits, "example"),
                                  os.path.join(build, "launch", "SETUP.EXE"))
        print("== kitcheck on the example kit", flush=True)
        subprocess.run([kitcheck, kit], timeout=120)
        for run in (1, 2):
            subprocess.run(["wine", "SETUP.EXE", "/D"], cwd=kit, env=environment.env, timeout=300,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print("\n== SETUP.TXT after two runs of SETUP.EXE /D", flush=True)
        with open(os.path.join(kit, "SETUP.TXT"), "rb") as log:
            sys.stdout.write(log.read().decode("latin-1").replace("\r\n", "\n"))
    finally:
        environment.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
