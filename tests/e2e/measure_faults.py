#!/usr/bin/env python3
"""Measures the run time and the peak memory of SETUP.EXE under Wine, for a normal kit and for
the worst inputs of the fault matrix (test_faults.py). Prints one line per input; asserts
nothing - the figures are for reading.

    measure_faults.py --build build/faults-windows [-n RUNS]

Time: wall time from starting Wine to the end of the process; the fastest of the runs (the one
least disturbed by other programs on the machine) and the median. Every run
includes the same fixed costs (Wine's start, the agent window's start-up pause of at least
500 ms and its settling pause of 500 ms), so the difference from the normal run of the same
kind is the figure that matters. Memory: the peak resident set (VmHWM of /proc/<pid>/status)
of the host process that runs SETUP.EXE - Wine's loader, or qemu-i386 where the kernel cannot
run 32-bit programs, so it includes Wine and the emulator; the largest of the runs.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402

NT = "Windows NT - Privileged"


def section(**keys):
    return "[%s]\n%s" % (NT, "".join("%s=%s\n" % item for item in keys.items()))


def random_bytes(seed, count):
    generator = random.Random(seed)
    return bytes(generator.getrandbits(8) for _ in range(count))


def inputs(kit):
    """(name, kind, INI text or bytes, extra files, environment) for every measured input;
    kind says which normal run it is compared with."""
    child = kit.child_command()
    long_command = child + " pad=" + "p" * (2000 - len(child) - 5)
    paths = ",".join("m%d" % i for i in range(5000))
    drives = ",".join(["\\DRIVE_C:;0"] * 5000)
    macros = ",".join(["$DD/MMM/YYYY(-1)$$MM-DD-YYYY(+7)$$INSDIRLONG$$PROGFILES$"] * 100)
    return [
        ("normal launch", "launch", section(Command=child), {}, {}),
        ("normal, nothing to do", "nothing", "[Control]\nEnableDebug=No\n", {}, {}),
        ("binary garbage INI (1 MB)", "nothing", random_bytes(1, 1 << 20), {}, {}),
        ("empty INI", "nothing", b"", {}, {}),
        ("2000-character values", "launch",
         section(Command=long_command, MessageTitle="T" * 2000), {}, {}),
        ("CheckPath of 5000 entries", "launch", section(Command=child, CheckPath=paths), {}, {}),
        ("FreeSpace of 5000 drive entries", "nothing",
         section(Command=child, FreeSpace=drives), {}, {}),
        ("CheckPath of heavy macro entries", "launch",
         section(Command=child, CheckPath=macros), {}, {}),
        ("random RuzIreDE.LKP (64 KB)", "launch", section(Command=child),
         {"RuzIreDE.LKP": random_bytes(7, 1 << 16)}, {}),
        ("RuzIreDE.LKP of one unclosed text (1 MB)", "launch", section(Command=child),
         {"RuzIreDE.LKP": b'0 0 "5.00 FT2" "' + b"x" * (1 << 20)}, {}),
        ("RuzIreDE.LKP of one text 100000 times (3.8 MB)", "launch", section(Command=child),
         {"RuzIreDE.LKP": b"".join(b'%d 0 "5.00 FT2" "5,00 FT2 (%d)"\n' % (i, i)
                                   for i in range(1, 100001))}, {}),
        ("RuzIreDE.LKP of 20000 different texts (0.6 MB)", "launch", section(Command=child),
         {"RuzIreDE.LKP": b"".join(b'0 0 "text %d" "Text %d"\n' % (i, i)
                                   for i in range(20000))}, {}),
        ("drive entry expanding to 30000 bytes", "nothing",
         section(Command=child, FreeSpace="\\DRIVE_%FAULTS_DRIVE%;1"), {},
         {"FAULTS_DRIVE": "C:" + "x" * 29998}),
        ("command expanding to 40000 bytes", "nothing",
         section(Command=child + " pad=%FAULTS_PAD%%FAULTS_PAD2%"), {},
         {"FAULTS_PAD": "p" * 20000, "FAULTS_PAD2": "q" * 20000}),
        ("all at once: cut command, 5000 checks, random lookup", "launch",
         section(Command=long_command, MessageTitle="T" * 2000, CheckPath=paths),
         {"RuzIreDE.LKP": random_bytes(7, 1 << 16)}, {}),
    ]


def find_process(marker, exe_name):
    """The host process running the kit's executable: its name is the executable's and its
    environment holds this run's marker."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/status" % pid) as status:
                if status.readline().split(None, 1)[1].strip() != exe_name[:15]:
                    continue
            with open("/proc/%s/environ" % pid, "rb") as environ:
                if marker.encode() not in environ.read().split(b"\0"):
                    continue
        except (OSError, IndexError):
            continue
        return int(pid)
    return None


def peak_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_once(kit, environment_extra, serial):
    marker = "FAULTS_MEASURE=%d-%d" % (os.getpid(), serial)
    env = dict(kit.environment.env)
    env.update(environment_extra)
    env["FAULTS_MEASURE"] = marker.split("=", 1)[1]
    started = time.monotonic()
    process = subprocess.Popen(["wine", kit.exe_name, "/D"], cwd=kit.folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pid, peak = None, None
    while process.poll() is None:
        if pid is None:
            pid = find_process(marker, kit.exe_name)
        if pid is not None:
            peak = peak_kb(pid) or peak  # the high-water mark only grows: keep the last read
        time.sleep(0.01)
    elapsed = time.monotonic() - started
    return elapsed, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/windows")
    parser.add_argument("-n", dest="runs", type=int, default=5)
    options = parser.parse_args()

    environment = harness.WineEnvironment(options.build)
    try:
        environment.start()
        first = environment.new_kit("names")
        cases = inputs(first)
        kits = []
        for index, (name, kind, ini, files, extra) in enumerate(cases):
            kit = environment.new_kit("measure-%02d" % index)
            kit.write_ini(ini)
            for file_name, data in files.items():
                kit.write(file_name, data)
            kits.append(kit)
        # Rounds over all inputs, so that the load of other programs on the machine falls on
        # every input alike.
        times = [[] for _ in cases]
        peaks = [[] for _ in cases]
        serial = 0
        for round_number in range(options.runs):
            for index, kit in enumerate(kits):
                serial += 1
                elapsed, peak = run_once(kit, cases[index][4], serial)
                times[index].append(elapsed)
                if peak:
                    peaks[index].append(peak)
                if os.path.exists(kit.path("child.txt")):
                    os.remove(kit.path("child.txt"))
            print("round %d of %d done" % (round_number + 1, options.runs), file=sys.stderr,
                  flush=True)
        results = [(name, kind, min(times[index]), statistics.median(times[index]),
                    max(peaks[index]) if peaks[index] else None)
                   for index, (name, kind, _, _, _) in enumerate(cases)]
    finally:
        environment.stop()

    normal = {kind: (fastest, peak) for name, kind, fastest, median, peak in results
              if name.startswith("normal")}
    print("%-54s %7s %7s %8s %9s %8s" % ("input", "min s", "median", "vs norm", "peak KiB",
                                          "vs norm"))
    for name, kind, fastest, median, peak in results:
        base_seconds, base_peak = normal[kind]
        print("%-54s %7.2f %7.2f %+8.2f %9s %8s" % (
            name, fastest, median, fastest - base_seconds, peak if peak else "?",
            "%+d" % (peak - base_peak) if peak and base_peak else "?"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
