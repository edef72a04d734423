#!/usr/bin/env python3
"""Runs SETUP.EXE /D twice on the example kit under Wine and prints the run log: the first
run launches the kit's command, the second finds the package installed."""

import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402


def main():
    build = os.path.join(ROOT, "build", "windows")
    environment = harness.WineEnvironment(build)
    try:
        environment.start()
        kit = os.path.join(environment.kits, "example")
        shutil.copytree(os.path.join(ROOT, "examples", "kit"), kit)
        shutil.copy(os.path.join(build, "launch", "SETUP.EXE"), kit)
        for run in (1, 2):
            subprocess.run(["wine", "SETUP.EXE", "/D"], cwd=kit, env=environment.env, timeout=120)
        with open(os.path.join(kit, "SETUP.TXT"), "rb") as log:
            sys.stdout.write(log.read().decode("latin-1").replace("\r\n", "\n"))
    finally:
        environment.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
