#!/usr/bin/env python3
"""Benchmarks of SETUP.EXE under Wine against a minimal launcher, the native micro-benchmarks,
and the executable's size and imports; writes PERFORMANCE.md.

    bench.py --windows build/bench-windows --native build/bench-release [--runs N] [--out FILE]

Every Wine figure comes from runs in one private prefix with a warm wineserver (the end-to-end
harness's WineEnvironment and Kit). The timestamps: the host's CLOCK_REALTIME just before the
launcher is started and just after it has been reaped, and the child's own
GetSystemTimePreciseAsFileTime at its start and just before it exits; under Wine the latter
reads the same host clock, so all of them are comparable.
"""

import argparse
import datetime
import json
import os
import platform
import random
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402

FIXED_START_MS = 1000  # the agent's start: one 500 ms poll, then the 500 ms settling pause
PAUSE_MS = 200         # the pause of every wait cycle
FILETIME_UNIX_EPOCH = 116444736000000000  # 1970-01-01 in 100 ns units since 1601

CHILD = "STAMPCHILD.EXE"
MINLAUNCH = "MINLAUNCH.EXE"


def filetime_to_ns(value):
    return (int(value) - FILETIME_UNIX_EPOCH) * 100


def summary(values, digits=0):
    if not values:
        return "n/a"
    fmt = "%%.%df" % digits
    return "%s / %s / %s" % (fmt % min(values), fmt % statistics.median(values), fmt % max(values))


# ----- kits

def simple_ini(child_command):
    return "[Control]\nEnableDebug=No\n\n[Windows NT - Privileged]\nCommand=%s\n" % child_command


def full_ini(child_command):
    tokens = ["$DATE$", "$DDMMYY$", "$YYYYMMDD(-1)$", "$DD-MMM-YYYY(+7)$", "$TIME$", "$MONTH$",
              "$MM/DD/YY$", "$YYYY$", "$HOUR$$MINUTE$", "$YYYY-MM-DD(+30)$"]
    folders = ["$INSDIR$", "$INSDIRLONG$", "$PROGFILES$\\Orvanex Tool", "%WINDIR%\\Temp",
               "$PROGFILES$"]
    checks = []
    for i in range(50):
        path = "%s\\missing%02d_%s.dat" % (folders[i % len(folders)], i, tokens[i % len(tokens)])
        checks.append(path + (";%d" % (1024 + i) if i % 3 == 0 else ""))
    drives = ",".join("\\DRIVE_C:;%d" % (1 + i) for i in range(5))
    return ("[Control]\nEnableDebug=Yes\n\n[Windows NT - Privileged]\nCommand=%s\n"
            "CheckPath=%s\nFreeSpace=%s\nVisible=No\n") % (child_command, ", ".join(checks), drives)


def german_lookup_file(records=1000):
    """RuzIreDE.LKP: 1,000 records, one of them the version text, so German is chosen (the only
    language shipped) and the banner's version text is looked up in a full table."""
    lines = ["; benchmark lookup file"]
    for i in range(records - 1):
        lines.append('%08X %X "Message %d: \\"text of the program\\"\\n" '
                     '"Meldung %d: \\"Text des Programms\\"\\n"' % (0, i, i, i))
    lines.append('00000000 %X "5.00 FT2" "5.00 FT2 (deutsch)"' % records)
    return "\n".join(lines) + "\n"


class Bench:
    def __init__(self, environment, windows_build):
        self.environment = environment
        self.windows_build = windows_build
        self.counter = 0

    def new_kit(self, name, ini, lookup=False):
        self.counter += 1
        kit = self.environment.new_kit("%s-%d" % (name, self.counter))
        for program in (CHILD, MINLAUNCH):
            shutil.copy(os.path.join(self.windows_build, "bench", program), kit.path(program))
        kit.write_ini(ini)
        if lookup:
            kit.write("RuzIreDE.LKP", german_lookup_file())
        return kit

    def timed(self, kit, command, sample_cpu=False):
        """Runs `wine COMMAND...` in the kit; answers the host start and end (ns) and, when
        asked, the process's CPU time samples [(host ns, ticks)] read from /proc."""
        samples = []
        start = time.time_ns()
        process = subprocess.Popen(["wine"] + command, cwd=kit.folder, env=self.environment.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if sample_cpu:
            while process.poll() is None:
                ticks = process_ticks(process.pid)
                if ticks is not None:
                    samples.append((time.time_ns(), ticks))
                time.sleep(0.25)
        process.wait(timeout=600)
        end = time.time_ns()
        return start, end, samples

    def run_pair(self, kit, child_args, setup_args=None):
        """One SETUP.EXE run and one MINLAUNCH.EXE run of the same child; for each, the child's
        start, the child's end and the launcher's exit, in ms after the launcher's start."""
        results = {}
        order = ["setup", "min"] if self.counter % 2 else ["min", "setup"]
        for which in order:
            record = "stamps-%s.txt" % which
            if os.path.exists(kit.path(record)):
                os.remove(kit.path(record))
            child = "%s %s %s" % (CHILD, record, child_args)
            if which == "setup":
                kit.write_ini(kit.ini_maker(child))
                command = [kit.exe_name] + (setup_args or [])
            else:
                command = [MINLAUNCH] + child.split()
            start, end, _ = self.timed(kit, command)
            stamps = (kit.read(record) or b"").split()
            if len(stamps) != 2:
                raise RuntimeError("%s: the child left no record" % which)
            child_start, child_end = (filetime_to_ns(s) for s in stamps)
            results[which] = {
                "to_child": (child_start - start) / 1e6,
                "to_exit": (end - start) / 1e6,
                "child_end_to_exit": (end - child_end) / 1e6,
            }
        return results


def process_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime of the whole thread group
    except (OSError, IndexError, ValueError):
        return None


def wineserver_pid(prefix):
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                cmdline = f.read()
            if b"wineserver" not in cmdline:
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if ("WINEPREFIX=" + prefix).encode() in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    return None


# ----- the measurements

def launch_comparison(bench, name, ini_maker, lookup, runs):
    kit = bench.new_kit(name, ini_maker("%s x 0" % CHILD), lookup=lookup)
    kit.ini_maker = ini_maker
    bench.run_pair(kit, "0")  # warm-up: file cache, the prefix's first window
    rows = []
    for _ in range(runs):
        bench.counter += 1
        rows.append(bench.run_pair(kit, "0"))
    if lookup:
        log = kit.read(kit.base_name + ".TXT") or b""
        if b"5.00 FT2 (deutsch)" not in log or b"Package is not already installed" not in log:
            raise RuntimeError("the full kit did not run as intended:\n" + log.decode("latin-1"))
    s = lambda key, which: [r[which][key] for r in rows]
    extra_child = [r["setup"]["to_child"] - r["min"]["to_child"] - FIXED_START_MS for r in rows]
    extra_exit = [r["setup"]["to_exit"] - r["min"]["to_exit"] - FIXED_START_MS for r in rows]
    ratio = [r["setup"]["to_exit"] / r["min"]["to_exit"] for r in rows]
    tail = [r["setup"]["child_end_to_exit"] - r["min"]["child_end_to_exit"] for r in rows]
    return {
        "runs": runs,
        "setup_to_child": s("to_child", "setup"), "min_to_child": s("to_child", "min"),
        "setup_to_exit": s("to_exit", "setup"), "min_to_exit": s("to_exit", "min"),
        "extra_to_child": extra_child, "extra_to_exit": extra_exit, "ratio": ratio,
        "tail_difference": tail,
        "extra_own": [c + t for c, t in zip(extra_child, tail)],
    }


def end_detection(bench, runs):
    kit = bench.new_kit("enddetect", simple_ini("%s x 0" % CHILD))
    kit.ini_maker = simple_ini
    rng = random.Random(4711)
    rows = []
    for _ in range(runs):
        bench.counter += 1
        sleep = 600 + rng.randrange(600)  # a random phase against the 300 ms cycle
        rows.append(bench.run_pair(kit, str(sleep)))
    setup = [r["setup"]["child_end_to_exit"] for r in rows]
    baseline = statistics.median(r["min"]["child_end_to_exit"] for r in rows)
    return {"runs": runs, "setup": setup, "min": [r["min"]["child_end_to_exit"] for r in rows],
            "beyond_baseline": [v - baseline for v in setup]}


def wait_cpu(bench, seconds):
    """CPU time of the host process that runs each launcher, and of the wineserver, while the
    child sleeps: sampled from /proc between 1 s after the child's start and 1 s before its end."""
    kit = bench.new_kit("waitcpu", simple_ini("%s x 0" % CHILD))
    server = wineserver_pid(bench.environment.prefix)
    hz = os.sysconf("SC_CLK_TCK")
    result = {}
    for which in ("setup", "min"):
        record = "stamps-%s.txt" % which
        child = "%s %s %d" % (CHILD, record, seconds * 1000)
        if which == "setup":
            kit.write_ini(simple_ini(child))
            command = [kit.exe_name]
        else:
            command = [MINLAUNCH] + child.split()
        server_before = process_ticks(server) if server else None
        _, _, samples = bench.timed(kit, command, sample_cpu=True)
        server_after = process_ticks(server) if server else None
        stamps = (kit.read(record) or b"").split()
        child_start, child_end = (filetime_to_ns(s) for s in stamps)
        window = [(t, ticks) for t, ticks in samples
                  if child_start + 1e9 <= t <= child_end - 1e9]
        (t0, c0), (t1, c1) = window[0], window[-1]
        span = (t1 - t0) / 1e9
        cpu_ms = (c1 - c0) * 1000.0 / hz
        result[which] = {"span_s": span, "cpu_ms": cpu_ms, "cpu_ms_per_30s": cpu_ms * 30 / span,
                         "server_ms": ((server_after - server_before) * 1000.0 / hz
                                       if server_before is not None else None)}
    return result


# ----- native micro-benchmarks, size and imports

def micro_benchmarks(native_build):
    figures = []
    for program in ("macros_bench", "checks_bench", "identity_bench", "kitcheck_bench"):
        path = os.path.join(native_build, "bench", program)
        out = subprocess.run([path, "--benchmark_format=json", "--benchmark_repetitions=5",
                              "--benchmark_report_aggregates_only=true",
                              "--benchmark_min_time=0.05"],
                             check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        data = json.loads(out)
        rows = {}
        for b in data["benchmarks"]:
            if b.get("run_type") != "aggregate":
                continue
            name, aggregate = b["run_name"], b["aggregate_name"]
            rows.setdefault(name, {})[aggregate] = (b["real_time"], b["time_unit"])
        for name, aggregates in rows.items():
            if "median" in aggregates:
                value, unit = aggregates["median"]
                spread = aggregates.get("stddev", (0, unit))[0]
                figures.append((program, name, value, spread, unit))
    return figures


def size_and_imports(windows_build):
    exe = os.path.join(windows_build, "launch", "SETUP.EXE")
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], check=True,
                          stdout=subprocess.PIPE, universal_newlines=True).stdout
    dlls = [line.split(":", 1)[1].strip() for line in dump.splitlines() if "DLL Name:" in line]
    return os.path.getsize(exe), dlls


# ----- the report

SIZE_HISTORY = """\
| step (each on top of the previous) | SETUP.EXE bytes |
|---|---|
| before: -Os, --gc-sections, static libstdc++ and winpthread | 306,688 |
| no thread-safe guards on function-local statics | 304,128 |
| aborting terminate handler and throw helpers, malloc-based operator new | 201,728 |
| snprintf through msvcrt's _vsnprintf instead of mingw's C99 printf | 174,080 |
| product code without exceptions | 168,448 |
| std::string instantiated without exceptions (drops the unwinder and winpthread) | 87,552 |
| product code without RTTI | 84,992 |
| product code without asynchronous unwind tables | 58,368 |
"""


def write_report(path, figures):
    simple, full, detect, cpu = (figures[k] for k in ("simple", "full", "detect", "cpu"))
    size, dlls = figures["size"]
    lines = []
    add = lines.append
    add("# Performance of SETUP.EXE")
    add("")
    add("Written by `scripts/bench.sh` on %s (%s, %d cores); do not edit by hand. Figures are "
        "min / median / max over the runs; the machine is shared, so medians are the ones to "
        "quote." % (figures["when"], platform.machine(), os.cpu_count() or 0))
    add("")
    add("## Method")
    add("")
    add("- SETUP.EXE and a minimal launcher of a few lines (`bench/programs/minlaunch.cpp`: "
        "`CreateProcessA`, then `WaitForSingleObject`) start the same child "
        "(`bench/programs/stampchild.cpp`) under the same Wine, in turn (A B A B), in one private "
        "prefix with a warm wineserver. 32-bit Wine runs through qemu-user here, which makes every "
        "process start and every emulated instruction slow; the minimal launcher pays the same "
        "emulation for its own start, the process creation and its exit, so the difference "
        "between the two is what SETUP.EXE adds.")
    add("- Clocks: the host's CLOCK_REALTIME just before `wine LAUNCHER` is started and just after "
        "it has been reaped; the child's GetSystemTimePreciseAsFileTime at the start of WinMain and "
        "just before it exits. Wine reads the same host clock, so the figures are comparable.")
    add("- Fixed waits that the design requires and that are subtracted: %d ms before the child "
        "(the agent start's first 500 ms poll and the 500 ms settling pause). After the child "
        "has ended, SETUP.EXE notices it at its next poll: up to one %d ms pause, by design."
        % (FIXED_START_MS, PAUSE_MS))
    add("- *Extra before the child* = SETUP.EXE's time to the child's start − the minimal "
        "launcher's − %d ms. *Extra to exit* = the same for the launcher's exit; it still holds "
        "the poll pause after the child's end (0 to %d ms). *Own time* = extra before the child + "
        "(SETUP.EXE's child-end-to-exit − the minimal launcher's), whose second term is the "
        "tail of the run: the remaining poll pause, the agent window's close and the exit."
        % (FIXED_START_MS, PAUSE_MS))
    add("- CPU during a wait: the child sleeps %d s; the CPU time (utime + stime from "
        "/proc/PID/stat, all threads) of the host process that runs the launcher, i.e. the "
        "qemu-i386 process executing Wine and SETUP.EXE, is sampled every 250 ms and taken "
        "between 1 s after the child's start and 1 s before its end. The wineserver's CPU over "
        "the whole run is given beside it, since every wait is a request to it."
        % figures["cpu_seconds"])
    add("- End detection: children that sleep 600 to 1,200 ms (a random phase against the "
        "300 ms cycle); the delay from the child's last timestamp to the launcher's exit, and "
        "SETUP.EXE's delay beyond the minimal launcher's median (the emulated exit of both "
        "processes).")
    add("- Micro-benchmarks: the Google Benchmark programs of bench/, native Release build, "
        "5 repetitions each, median real time.")
    add("")
    for title, data in (("Simple kit: Command only, debugging off", simple),
                        ("Full kit: debugging on, 1,000-record RuzIreDE.LKP only (German), 50 path "
                         "checks with date and folder tokens, 5 disk space checks", full)):
        add("## %s (%d runs each)" % (title, data["runs"]))
        add("")
        add("| ms | min / median / max |")
        add("|---|---|")
        add("| SETUP.EXE: start to child's start | %s |" % summary(data["setup_to_child"]))
        add("| minimal launcher: start to child's start | %s |" % summary(data["min_to_child"]))
        add("| SETUP.EXE: start to exit | %s |" % summary(data["setup_to_exit"]))
        add("| minimal launcher: start to exit | %s |" % summary(data["min_to_exit"]))
        add("| **extra before the child** (beyond %d ms fixed) | **%s** |"
            % (FIXED_START_MS, summary(data["extra_to_child"], 1)))
        add("| extra to exit (beyond %d ms fixed, holds the poll pause) | %s |"
            % (FIXED_START_MS, summary(data["extra_to_exit"], 1)))
        add("| tail: child end to exit, SETUP.EXE − minimal launcher | %s |"
            % summary(data["tail_difference"], 1))
        add("| ratio of exit times, SETUP.EXE / minimal launcher | %s |"
            % summary(data["ratio"], 2))
        add("")
    add("## CPU time while waiting %d s for a child" % figures["cpu_seconds"])
    add("")
    add("| launcher | window (s) | CPU in window (ms) | per 30 s (ms) | wineserver, whole run (ms) |")
    add("|---|---|---|---|---|")
    for which, label in (("setup", "SETUP.EXE"), ("min", "minimal launcher")):
        c = cpu[which]
        add("| %s | %.1f | %.0f | %.0f | %s |" % (
            label, c["span_s"], c["cpu_ms"], c["cpu_ms_per_30s"],
            "%.0f" % c["server_ms"] if c["server_ms"] is not None else "n/a"))
    add("")
    add("CPU time is counted in clock ticks of %d ms." % (1000 // os.sysconf("SC_CLK_TCK")))
    add("")
    add("## End detection (%d runs each)" % detect["runs"])
    add("")
    add("| ms | min / median / max |")
    add("|---|---|")
    add("| SETUP.EXE: child's end to exit | %s |" % summary(detect["setup"], 1))
    add("| minimal launcher: child's end to exit | %s |" % summary(detect["min"], 1))
    add("| **SETUP.EXE beyond the minimal launcher's median** (bound: %d + 20) | **%s** |"
        % (PAUSE_MS, summary(detect["beyond_baseline"], 1)))
    add("")
    add("## Micro-benchmarks (native, Release)")
    add("")
    add("| program | benchmark | median | stddev |")
    add("|---|---|---|---|")
    for program, name, value, spread, unit in figures["micro"]:
        add("| %s | %s | %.1f %s | %.1f |" % (program, name, value, unit, spread))
    add("")
    add("## Size and imports")
    add("")
    add("SETUP.EXE (MinSizeRel, stripped): **%s bytes** (%.1f KiB); imports: %s."
        % (format(size, ","), size / 1024.0, ", ".join(dlls)))
    add("")
    add("How the size came down (measured once, with `-Wl,-Map` maps of each step):")
    add("")
    lines.extend(SIZE_HISTORY.rstrip("\n").split("\n"))
    add("")
    with open(path, "w") as out:
        out.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", default=os.path.join(ROOT, "build", "bench-windows"))
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "bench-release"))
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--cpu-seconds", type=int, default=30)
    parser.add_argument("--out", default=os.path.join(ROOT, "PERFORMANCE.md"))
    options = parser.parse_args()
    windows = os.path.abspath(options.windows)

    figures = {"when": datetime.datetime.now().strftime("%Y-%m-%d %H:%M"),
               "cpu_seconds": options.cpu_seconds}
    print("== micro-benchmarks", flush=True)
    figures["micro"] = micro_benchmarks(os.path.abspath(options.native))
    figures["size"] = size_and_imports(windows)
    environment = harness.WineEnvironment(windows)
    try:
        environment.start()
        bench = Bench(environment, windows)
        print("== simple kit", flush=True)
        figures["simple"] = launch_comparison(bench, "simple", simple_ini, False, options.runs)
        print("== full kit", flush=True)
        figures["full"] = launch_comparison(bench, "full", full_ini, True, options.runs)
        print("== end detection", flush=True)
        figures["detect"] = end_detection(bench, options.runs)
        print("== CPU time during a wait", flush=True)
        figures["cpu"] = wait_cpu(bench, options.cpu_seconds)
    finally:
        environment.stop()
    write_report(options.out, figures)
    with open(options.out) as f:
        print(f.read())


if __name__ == "__main__":
    main()
