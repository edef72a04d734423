#!/usr/bin/env python3
"""Runs the end-to-end tests: every function test_* of every tests/e2e/test_*.py, each with a
fresh kit, against the Windows build's SETUP.EXE under Wine.

    run_e2e.py --build build/windows [-k SUBSTRING]... [-j WORKERS] [--keep] [--wine64]

With several -k, a test runs when its name holds any of them, and each must select a test.
--wine64 starts every program with the 64-bit loader, for the programs of the 64-bit build.

Prints one line per test and closes with 'e2e: N passed, N failed'; exits 1 on any failure.
"""

import argparse
import concurrent.futures
import glob
import importlib.util
import os
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402


def discover(patterns):
    tests = []
    for path in sorted(glob.glob(os.path.join(HERE, "test_*.py"))):
        name = os.path.splitext(os.path.basename(path))[0]
        spec = importlib.util.spec_from_file_location(name, path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        for attribute in sorted(vars(module)):
            function = getattr(module, attribute)
            if attribute.startswith("test_") and callable(function):
                full = "%s.%s" % (name, attribute)
                if not patterns or any(pattern in full for pattern in patterns):
                    tests.append((full, function))
    return tests


def run_one(environment, full, function):
    kit = environment.new_kit(full.replace(".", "-"))
    started = time.monotonic()
    try:
        function(kit)
        return full, True, "", time.monotonic() - started
    except Exception:  # an assertion or a harness failure: both fail the test
        return full, False, traceback.format_exc(), time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/windows")
    parser.add_argument("-k", dest="patterns", action="append", default=[])
    parser.add_argument("-j", dest="workers", type=int, default=3)
    parser.add_argument("--keep", action="store_true", help="keep the prefix and kit folders")
    parser.add_argument("--wine64", action="store_true", help="start programs with the wine64 loader")
    options = parser.parse_args()

    tests = discover(options.patterns)
    if not tests:
        print("e2e: no tests selected")
        return 1
    unmatched = [p for p in options.patterns if not any(p in full for full, _ in tests)]
    if unmatched:
        print("e2e: no test matches %s" % ", ".join(unmatched))
        return 1
    loader = harness.WINE64 if options.wine64 else harness.WINE
    environment = harness.WineEnvironment(options.build, keep=options.keep, loader=loader)
    started = time.monotonic()
    results = []
    try:
        environment.start()
        print("e2e: prefix ready in %.1f s (%s)" % (time.monotonic() - started, environment.root), flush=True)
        shared = [t for t in tests if not getattr(t[1], "exclusive", False)]
        alone = [t for t in tests if getattr(t[1], "exclusive", False)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=options.workers) as pool:
            futures = [pool.submit(run_one, environment, full, function) for full, function in shared]
            for future in concurrent.futures.as_completed(futures):
                results.append(future.result())
                report(results[-1])
        for full, function in alone:
            results.append(run_one(environment, full, function))
            report(results[-1])
    finally:
        environment.stop()
    passed = sum(1 for r in results if r[1])
    failed = len(results) - passed
    print("e2e: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


def report(result):
    full, ok, details, seconds = result
    print("%s %s (%.1f s)" % ("PASS" if ok else "FAIL", full, seconds), flush=True)
    if not ok:
        print(details, flush=True)


if __name__ == "__main__":
    sys.exit(main())
