#!/usr/bin/env python3
"""Runs the field test's zip under Wine, as a user would run it on Windows: unzipped into the
prefix's drive C:, FIELDTEST.EXE started there, its JSON report read back.

    run_fieldtest.py --build build/windows --arch win32|win64 [--only PATTERN]... [--keep]

Every scenario must pass, or be skipped with a reason that README's table of the differences
between Wine and Windows lists. Prints the field test's own report, then closes with
'fieldtest (ARCH): N passed, N failed, N skipped'; exits 1 on a failure.
"""

import argparse
import glob
import json
import os
import signal
import subprocess
import sys
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "kitrun"))

from kitrun import harness  # noqa: E402

import wine_reasons  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/windows")
    parser.add_argument("--arch", choices=("win32", "win64"), default="win64")
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--keep", action="store_true", help="keep the prefix and the kit folders")
    options = parser.parse_args()

    zips = glob.glob(os.path.join(options.build, "fieldtest", "fieldtest-*.zip"))
    if len(zips) != 1:
        print("fieldtest: no zip (or more than one) in %s/fieldtest: build the fieldtest_zip target" % options.build)
        return 1
    environment = harness.WineEnvironment(options.build, keep=options.keep, arch=options.arch)
    started = time.monotonic()
    try:
        environment.start()
        print("fieldtest (%s): prefix ready in %.1f s" % (options.arch, time.monotonic() - started), flush=True)
        drive_c = os.path.join(environment.prefix, "drive_c")
        with zipfile.ZipFile(zips[0]) as archive:
            archive.extractall(drive_c)
        folder = os.path.join(drive_c, os.path.splitext(os.path.basename(zips[0]))[0])
        arguments = []
        for pattern in options.only:
            arguments += ["--only", pattern]
        if options.keep:
            arguments.append("--keep")
        ran = time.monotonic()
        returncode = run_streamed([environment.loader, os.path.join(folder, "FIELDTEST.EXE")] + arguments,
                                  folder, environment, os.path.join(environment.root, "fieldtest-output.txt"))
        seconds = time.monotonic() - ran
        report_path = os.path.join(folder, "fieldtest-report.json")
        if not os.path.exists(report_path):
            print("fieldtest (%s): no report; FIELDTEST.EXE %s" % (
                options.arch, "ended after %d s" % TIMEOUT if returncode is None else "exited with %d" % returncode))
            print("fieldtest (%s): 0 passed, 1 failed, 0 skipped" % options.arch)
            return 1
        with open(report_path, encoding="utf-8") as f:
            report = json.load(f)
    finally:
        environment.stop()
    try:
        reasons = wine_reasons.readme_wine_skip_reasons()
        if options.arch == "win32":
            # A 32-bit prefix is a 32-bit Windows: what needs a 64-bit one is skipped as there.
            reasons |= {reason for reason in wine_reasons.readme_skip_reasons() if reason.startswith("32-bit Windows")}
        problems = check_report(report, reasons)
    except AssertionError as error:
        reasons, problems = set(), [str(error)]
    for problem in problems:
        print("fieldtest (%s): %s" % (options.arch, problem))
    passed = sum(1 for s in report["scenarios"] if s["result"] == "passed")
    skipped = sum(1 for s in report["scenarios"] if s["result"] == "skipped" and s["reason"] in reasons)
    print("fieldtest (%s): FIELDTEST.EXE ran %.1f s" % (options.arch, seconds))
    print("fieldtest (%s): %d passed, %d failed, %d skipped" % (options.arch, passed, len(problems), skipped))
    return 1 if problems or returncode != 0 else 0


TIMEOUT = 900  # seconds: far beyond a run's few minutes, so that a hang ends the layer


def run_streamed(command, folder, environment, output_path):
    """Runs FIELDTEST.EXE, printing its console lines as they come (through a file: a Wine
    service process started during the run inherits the descriptor and would keep a pipe open
    long after). Answers its exit code, or None when it was ended after TIMEOUT."""
    with open(output_path, "w+b") as output:
        process = subprocess.Popen(command, cwd=folder, env=environment.env, stdout=output,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        printed = 0
        deadline = time.monotonic() + TIMEOUT
        while True:
            ended = process.poll() is not None
            output.seek(printed)
            chunk = output.read()
            if chunk:
                text = chunk.decode("utf-8", "replace")
                # Wine's own messages to stderr are not the field test's: leave them out.
                sys.stdout.write("".join(line for line in text.splitlines(True) if ":fixme:" not in line))
                sys.stdout.flush()
                printed += len(chunk)
            if ended:
                return process.returncode
            if time.monotonic() > deadline:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                return None
            time.sleep(0.5)


def check_report(report, reasons):
    """What the report says that may not be under Wine: a failure, or a skip whose reason is not
    one of README's differences between Wine and Windows."""
    problems = []
    for scenario in report["scenarios"]:
        if scenario["result"] == "failed":
            problems.append("%s failed: %s" % (scenario["name"], scenario["reason"]))
        elif scenario["result"] == "skipped" and scenario["reason"] not in reasons:
            problems.append("%s skipped for a reason README's table of Wine's differences does not list: %s"
                            % (scenario["name"], scenario["reason"]))
    if not report["machine"]["wine"]:
        problems.append("the report does not say it ran under Wine")
    return problems


if __name__ == "__main__":
    sys.exit(main())
