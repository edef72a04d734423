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


def plant_links(environment):
    """Unix symbolic links in the prefix's temporary folder for the run log's link test
    (kitlocation_test.cpp), and launch_links_planted.txt, which tells the test they are there:
    one link to a file that holds "precious", one to a missing file. Wine follows them as
    Windows follows a symbolic link, and no Windows program can make one under Wine
    (CreateSymbolicLinkA makes nothing there)."""
    temp = environment.temp_folder()
    target = os.path.join(temp, "launch_link_target.txt")
    with open(target, "w") as out:
        out.write("precious")
    os.symlink(target, os.path.join(temp, "launch_link_test.txt"))
    os.symlink(os.path.join(temp, "launch_dangling_target.txt"), os.path.join(temp, "launch_dangling_test.txt"))
    with open(os.path.join(temp, "launch_links_planted.txt"), "w") as out:
        out.write("launch_link_test.txt launch_dangling_test.txt\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/windows")
    options, gtest_args = parser.parse_known_args()
    program = os.path.join(os.path.abspath(options.build), "tests", "win32", "WIN32_TESTS.EXE")
    environment = harness.WineEnvironment(options.build)
    try:
        environment.start()
        plant_links(environment)
        result = subprocess.run(["wine", program] + gtest_args, env=environment.env, timeout=1200)
        return result.returncode
    finally:
        environment.stop()


if __name__ == "__main__":
    sys.exit(main())
