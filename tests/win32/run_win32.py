#!/usr/bin/env python3
"""Runs the cross-built GoogleTest program WIN32_TESTS.EXE under Wine in a private prefix.

    run_win32.py --build build/windows [gtest arguments...]
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/windows")
    options, gtest_args = parser.parse_known_args()
    program = os.path.join(os.path.abspath(options.build), "tests", "win32", "WIN32_TESTS.EXE")
    environment = harness.WineEnvironment(options.build)
    try:
        environment.start()
        result = subprocess.run(["wine", program] + gtest_args, env=environment.env, timeout=1200)
        return result.returncode
    finally:
        environment.stop()


if __name__ == "__main__":
    sys.exit(main())
