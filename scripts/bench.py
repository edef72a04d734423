#!/usr/bin/env python3
"""Benchmarks of SETUP.EXE under Wine against a minimal launcher, the platform's own costs, the
native micro-benchmarks, and the executable's size and imports; writes PERFORMANCE.md.

    bench.py --windows64 build/bench-windows64 --windows build/bench-windows
             --native build/bench-release [--runs N] [--cpu-seconds S] [--cpu-rounds R]
             [--skip-32] [--out FILE] [--figures FILE] [--from-figures FILE]
    bench.py --windows64 build/bench-windows64 --ab LABEL=SETUP.EXE [--ab LABEL=SETUP.EXE]...
             [--ab-kits simple,full] [--runs N]
    bench.py --windows build/bench-windows --kitrun-only [--kitrun-rounds N]

The measured figures are also kept in a JSON file (--figures, default
build/bench-figures.json); --from-figures writes the report again from such a file without
measuring. --ab measures only the time to the child of several 64-bit SETUP.EXE builds, in turn
with the minimal launcher in one prefix, and prints their figures side by side (the before and
after of a change). --kitrun-only measures only kitrun's tries of the example kit (cold, with
an empty cache, warm) and rewrites only that section of an existing PERFORMANCE.md.

This script parses the options and runs the two halves: bench_measure.py measures (the waits and
limits it depends on are read from the C++ sources), bench_report.py writes the report, which
takes what was measured once and is worth keeping from bench/measured-once/.

Two builds are measured in one run, side by side, each against the minimal launcher, the child
and the probes built the same way: the 64-bit build started with the wine64 loader (64-bit Wine
runs natively here: these are the figures that count) and the shipped 32-bit build started
with `wine` (32-bit Wine, which runs through qemu-user where the kernel cannot run i386 code).
Every figure is labelled by how its processes really ran, read from /proc/PID/exe (a qemu
emulator or the Wine loader itself) and /proc/PID/maps (which Wine's ntdll.so is mapped).

All runs share one private prefix with a warm wineserver (the end-to-end harness's
WineEnvironment). Timestamps: the host's CLOCK_REALTIME just before a launcher is started and
just after it has been reaped, and the child's own GetSystemTimePreciseAsFileTime at its start
and just before it exits; under Wine the latter reads the same host clock.
"""

import argparse
import datetime
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_measure import (ROOT, Bench, Variant, ab_launches, full_ini, harness,  # noqa: E402
                           kitrun_tries, load_average, measure_variant, micro_benchmarks,
                           scheduling, simple_ini, size_and_imports, wineserver_pid)
from bench_report import ab_report, replace_kitrun_section, write_report  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows64", default=os.path.join(ROOT, "build", "bench-windows64"))
    parser.add_argument("--windows", default=os.path.join(ROOT, "build", "bench-windows"))
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "bench-release"))
    parser.add_argument("--runs", type=int, default=12)
    parser.add_argument("--cpu-seconds", type=int, default=30)
    parser.add_argument("--cpu-rounds", type=int, default=4)
    parser.add_argument("--skip-32", action="store_true",
                        help="measure the 64-bit build only (the 32-bit one is emulated here)")
    parser.add_argument("--out", default=os.path.join(ROOT, "PERFORMANCE.md"))
    parser.add_argument("--figures", default=os.path.join(ROOT, "build", "bench-figures.json"))
    parser.add_argument("--from-figures", help="write the report from a saved figures file")
    parser.add_argument("--ab", action="append", default=[], metavar="LABEL=SETUP.EXE",
                        help="compare 64-bit SETUP.EXE builds in turn with the minimal launcher "
                             "(the 64-bit build's) instead of the whole benchmark; repeatable, "
                             "the first is the reference")
    parser.add_argument("--ab-kits", default="simple,full", help="kits of the --ab comparison")
    parser.add_argument("--kitrun-rounds", type=int, default=3,
                        help="rounds of kitrun's cold, made and warm tries")
    parser.add_argument("--kitrun-only", action="store_true",
                        help="measure only kitrun's tries and rewrite only their section of --out")
    options = parser.parse_args()

    if options.kitrun_only:
        print("== kitrun's tries (load average %s)" % load_average(), flush=True)
        when = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
        kitrun = kitrun_tries(options.windows, options.kitrun_rounds)
        replace_kitrun_section(options.out, kitrun, when)
        with open(options.out) as f:
            print(f.read())
        return

    if options.ab:
        builds = [tuple(item.split("=", 1)) for item in options.ab]
        variant = Variant("x64", "64-bit build, wine64 loader", options.windows64, harness.WINE64)
        environment = harness.WineEnvironment(variant.build, loader=harness.WINE64)
        kits = {"simple": (simple_ini, False), "full": (full_ini, True)}
        figures = {}
        try:
            environment.start()
            bench = Bench(environment)
            for kind in options.ab_kits.split(","):
                ini_maker, lookup = kits[kind]
                figures[kind] = ab_launches(bench, variant, builds, kind, ini_maker, lookup,
                                            options.runs)
        finally:
            environment.stop()
        print("Scheduling: %s" % scheduling())
        print(ab_report(figures, builds))
        return

    if options.from_figures:
        with open(options.from_figures) as f:
            saved = json.load(f)
        variants = []
        for v in saved["variants"]:
            variant = Variant(v["key"], v["title"], v["build"], v["loader"])
            variant.runtimes = {k: set(labels) for k, labels in v["runtimes"].items()}
            variants.append(variant)
        write_report(options.out, saved["figures"], variants)
        return

    variants = [Variant("x64", "64-bit build, wine64 loader", options.windows64, harness.WINE64)]
    if not options.skip_32:
        variants.append(Variant("x86", "32-bit build (shipped), wine", options.windows,
                                harness.WINE))

    figures = {"when": datetime.datetime.now().strftime("%Y-%m-%d %H:%M"),
               "cpu_seconds": options.cpu_seconds, "cpu_rounds": options.cpu_rounds,
               "load_start": load_average(), "scheduling": scheduling(), "variants": {}}
    print("== micro-benchmarks", flush=True)
    figures["micro"] = micro_benchmarks(os.path.abspath(options.native))
    kitcheck = os.path.join(os.path.abspath(options.native), "kitcheck", "kitcheck")
    figures["sizes"] = [size_and_imports(v.build, kitcheck) for v in variants]
    # The prefix is made by the 64-bit loader (no emulation); both builds run in it.
    environment = harness.WineEnvironment(variants[0].build, loader=harness.WINE64)
    try:
        environment.start()
        bench = Bench(environment)
        bench.server = wineserver_pid(environment.prefix)
        for variant in variants:
            figures["variants"][variant.key] = measure_variant(
                bench, variant, options.runs, options.cpu_seconds, options.cpu_rounds)
    finally:
        environment.stop()
    print("== kitrun's tries (load average %s)" % load_average(), flush=True)
    figures["kitrun"] = kitrun_tries(options.windows, options.kitrun_rounds)
    figures["load_end"] = load_average()
    os.makedirs(os.path.dirname(os.path.abspath(options.figures)), exist_ok=True)
    with open(options.figures, "w") as f:
        json.dump({"figures": figures, "variants": [
            {"key": v.key, "title": v.title, "build": v.build, "loader": v.loader,
             "runtimes": {k: sorted(labels) for k, labels in v.runtimes.items()}}
            for v in variants]}, f, indent=1)
    write_report(options.out, figures, variants)
    with open(options.out) as f:
        print(f.read())


if __name__ == "__main__":
    main()
