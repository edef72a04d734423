#!/usr/bin/env python3
"""Benchmarks of SETUP.EXE under Wine against a minimal launcher, the platform's own costs, the
native micro-benchmarks, and the executable's size and imports; writes PERFORMANCE.md.

    bench.py --windows64 build/bench-windows64 --windows build/bench-windows
             --native build/bench-release [--runs N] [--cpu-seconds S] [--cpu-rounds R]
             [--skip-32] [--out FILE] [--figures FILE] [--from-figures FILE]
    bench.py --windows64 build/bench-windows64 --ab LABEL=SETUP.EXE [--ab LABEL=SETUP.EXE]...
             [--ab-kits simple,full] [--runs N]

The measured figures are also kept in a JSON file (--figures, default
build/bench-figures.json); --from-figures writes the report again from such a file without
measuring. --ab measures only the time to the child of several 64-bit SETUP.EXE builds, in turn
with the minimal launcher in one prefix, and prints their figures side by side (the before and
after of a change).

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
import platform
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import harness  # noqa: E402
import size as size_breakdown  # noqa: E402

FIXED_START_MS = 1000  # the agent's start: one 500 ms poll, then the 500 ms settling pause
PAUSE_MS = 200         # the pause of every wait cycle
FILETIME_UNIX_EPOCH = 116444736000000000  # 1970-01-01 in 100 ns units since 1601
INI_VALUE_LIMIT = 1023  # SETUP.EXE reads INI values into a 1024-byte buffer

CHILD = "STAMPCHILD.EXE"
MINLAUNCH = "MINLAUNCH.EXE"
POLLCYCLE = "POLLCYCLE.EXE"
WINPROBE = "WINPROBE.EXE"
CALLPROBE = "CALLPROBE.EXE"
BENCH_PROGRAMS = (CHILD, MINLAUNCH, POLLCYCLE, WINPROBE, CALLPROBE)

# The steps of CALLPROBE.EXE, in its order, with what SETUP.EXE does with each. The agent window
# is made inside the agent start's poll: it is not part of the extra time, and not of the sum.
AGENT_STEP = "agent-window"
CALL_STEPS = [
    ("module-path", "GetModuleFileNameW, its conversion to the code page, GetShortPathNameA"),
    ("first-ini-read", "the first INI read (EnableDebug)"),
    ("language", "the translator's language: four lookup file tests, GetLocaleInfoA"),
    ("local-time", "time and localtime for the banner"),
    ("lookup-file-read", "the lookup file read in 4 KB blocks, text mode (full kit; its "
                         "parsing is SETUP.EXE's own and not in the probe)"),
    ("open-log", "fopen of the log (NUL: without debugging, the kit's folder with it), two "
                 "lines written and flushed"),
    (AGENT_STEP, "USER32 by full path on a second thread, a class and a hidden window: the "
                 "agent thread's work, inside the agent start's poll"),
    ("service-manager", "GetVersionExA; ADVAPI32 and rpcrt4 by full path, OpenSCManagerA "
                        "(all access), close"),
    ("five-ini-reads", "the section's INI reads before the checks"),
    ("program-files", "ole32 and SHELL32 by full path, COM and the shell's Program Files "
                      "folder (only a kit whose check paths name $PROGFILES$)"),
    ("path-checks", "a file status query per check path, its tokens left unexpanded"),
    ("disk-space-checks", "GetDiskFreeSpaceExA per disk space check (full kit: 5)"),
    ("launch-preparation", "the Visible read, SetCurrentDirectoryA to the kit folder, "
                           "ExpandEnvironmentStringsA of a command"),
]


def filetime_to_ns(value):
    return (int(value) - FILETIME_UNIX_EPOCH) * 100


def summary(values, digits=0):
    if not values:
        return "n/a"
    fmt = "%%.%df" % digits
    return "%s / %s / %s" % (fmt % min(values), fmt % statistics.median(values), fmt % max(values))


def median(values):
    return statistics.median(values) if values else float("nan")


def load_average():
    return "%.2f / %.2f / %.2f" % os.getloadavg()


def scheduling():
    """The benchmark's scheduling policy, which Xvfb, the wineserver and every Wine process
    inherit: `chrt -f 1 bash scripts/bench.sh` keeps a busy shared machine's other work from
    stretching the runs (the kernel still leaves that work 5% of each second)."""
    policy = os.sched_getscheduler(0)
    names = {os.SCHED_OTHER: "normal (SCHED_OTHER, nice %d)" % os.nice(0),
             os.SCHED_FIFO: "SCHED_FIFO", os.SCHED_RR: "SCHED_RR"}
    text = names.get(policy, "policy %d" % policy)
    if policy in (os.SCHED_FIFO, os.SCHED_RR):
        text += " priority %d" % os.sched_getparam(0).sched_priority
    return text


# ----- how a process really runs

def runtime_of(pid):
    """'64-bit Wine, native' or '32-bit Wine, emulated by qemu-i386' and the like, from the
    process itself; None while Wine's ntdll is not mapped yet (or the process is gone)."""
    try:
        exe = os.readlink("/proc/%d/exe" % pid)
        with open("/proc/%d/maps" % pid) as f:
            maps = f.read()
    except OSError:
        return None
    if "/i386-unix/ntdll.so" in maps:
        wine = "32-bit Wine"
    elif "/x86_64-unix/ntdll.so" in maps:
        wine = "64-bit Wine"
    else:
        return None
    name = os.path.basename(exe)
    how = "emulated by %s" % name if name.startswith("qemu-") else "native (%s)" % exe
    return "%s, %s" % (wine, how)


def cpu_ns(pid):
    """CPU time of all threads of a process, in ns, from /proc/PID/task/*/schedstat (its first
    field; /proc/PID/stat counts whole 10 ms ticks)."""
    total = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return None
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (OSError, IndexError, ValueError):
            continue  # a thread that ended between the listing and the read
    return total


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


def pids_mapping(path, exclude):
    """The processes that have the file mapped (a Windows program's image under Wine)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == exclude:
            continue
        try:
            with open("/proc/%s/maps" % entry) as f:
                if path in f.read():
                    found.append(int(entry))
        except OSError:
            continue
    return found


# ----- kits

def simple_ini(child_command):
    return "[Control]\nEnableDebug=No\n\n[Windows NT - Privileged]\nCommand=%s\n" % child_command


def full_checks():
    """As many path checks with date and folder tokens as fit in one INI value."""
    tokens = ["$DATE$", "$DDMMYY$", "$YYYYMMDD(-1)$", "$DD-MMM-YYYY(+7)$", "$TIME$", "$MONTH$",
              "$MM/DD/YY$", "$YYYY$", "$HOUR$$MINUTE$", "$YYYY-MM-DD(+30)$"]
    folders = ["$INSDIR$", "$INSDIRLONG$", "$PROGFILES$\\Orvanex Tool", "%WINDIR%\\Temp",
               "$PROGFILES$"]
    checks = []
    while True:
        i = len(checks)
        path = "%s\\m%02d_%s.dat" % (folders[i % len(folders)], i, tokens[i % len(tokens)])
        entry = path + (";%d" % (1024 + i) if i % 3 == 0 else "")
        if len(",".join(checks + [entry])) > INI_VALUE_LIMIT:
            return checks
        checks.append(entry)


def full_ini(child_command):
    drives = ",".join("\\DRIVE_C:;%d" % (1 + i) for i in range(5))
    return ("[Control]\nEnableDebug=Yes\n\n[Windows NT - Privileged]\nCommand=%s\n"
            "CheckPath=%s\nFreeSpace=%s\nVisible=No\n") % (child_command, ",".join(full_checks()),
                                                           drives)


def german_lookup_file(records=1000):
    """RuzIreDE.LKP: 1,000 records, one of them the version text, so German is chosen (the only
    language shipped) and the banner's version text is looked up in a full table."""
    lines = ["; benchmark lookup file"]
    for i in range(records - 1):
        lines.append('%08X %X "Message %d: \\"text of the program\\"\\n" '
                     '"Meldung %d: \\"Text des Programms\\"\\n"' % (0, i, i, i))
    lines.append('00000000 %X "5.00 FT2" "5.00 FT2 (deutsch)"' % records)
    return "\n".join(lines) + "\n"


# ----- one build under one loader

class Variant:
    """One build (SETUP.EXE and the bench programs) and the loader that starts its programs."""

    def __init__(self, key, title, build, loader):
        self.key = key
        self.title = title
        self.build = os.path.abspath(build)
        self.loader = loader
        self.runtimes = {}  # program -> set of runtime labels seen

    def saw(self, program, label):
        if label:
            self.runtimes.setdefault(program, set()).add(label)


class Bench:
    def __init__(self, environment):
        self.environment = environment
        self.counter = 0
        self.server = None

    def new_kit(self, variant, name, ini, lookup=False):
        self.counter += 1
        kit = self.environment.new_kit("%s-%s-%d" % (variant.key, name, self.counter))
        shutil.copy(os.path.join(variant.build, "launch", "SETUP.EXE"), kit.path(kit.exe_name))
        for program in BENCH_PROGRAMS:
            shutil.copy(os.path.join(variant.build, "bench", program), kit.path(program))
        kit.write_ini(ini)
        if lookup:
            kit.write("RuzIreDE.LKP", german_lookup_file())
        kit.variant = variant
        return kit

    def timed(self, kit, command, sample_every=None):
        """Runs LOADER COMMAND... in the kit; answers the host start and end (ns), the runtime
        label of the process, and, with sample_every, samples [(host ns, process CPU ns,
        wineserver CPU ns)] taken that often (and then also looks at how the child runs, 2 s
        into the run). The end is taken as soon as the process has been reaped (a blocking
        wait); the label and the samples come from a watcher thread meanwhile."""
        variant = kit.variant
        samples = []
        seen = {"label": None}
        start = time.time_ns()
        process = subprocess.Popen([variant.loader] + command, cwd=kit.folder,
                                   env=self.environment.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        reaped = threading.Event()

        def watch():
            child_seen = not sample_every
            last_exe = None
            next_sample = time.monotonic()
            while not reaped.is_set():
                try:
                    exe = os.readlink("/proc/%d/exe" % process.pid)
                except OSError:
                    exe = None
                if exe and (exe != last_exe or seen["label"] is None):
                    found = runtime_of(process.pid)
                    if found:
                        seen["label"], last_exe = found, exe
                if sample_every and time.monotonic() >= next_sample:
                    own = cpu_ns(process.pid)
                    server = cpu_ns(self.server) if self.server else None
                    if own is not None and not reaped.is_set():
                        samples.append((time.time_ns(), own, server))
                    next_sample += sample_every
                if not child_seen and time.time_ns() - start > 2e9:
                    for pid in pids_mapping(kit.path(CHILD), exclude=process.pid):
                        variant.saw(CHILD, runtime_of(pid))
                    child_seen = True
                reaped.wait(0.02)

        watcher = threading.Thread(target=watch)
        watcher.start()
        try:
            process.wait(timeout=600)
        finally:
            end = time.time_ns()
            reaped.set()
            watcher.join()
        variant.saw(command[0], seen["label"])
        return start, end, seen["label"], samples

    def run_launcher(self, kit, which, child_args, setup_args=None):
        """One run of a launcher ("setup": the kit's SETUP.EXE, "min": the minimal launcher)
        with the child; the child's start, its end and the launcher's exit, in ms after the
        launcher's start."""
        record = "stamps-%s.txt" % which
        if os.path.exists(kit.path(record)):
            os.remove(kit.path(record))
        child = "%s %s %s" % (CHILD, record, child_args)
        if which == "setup":
            kit.write_ini(kit.ini_maker(child))
            command = [kit.exe_name] + (setup_args or [])
        else:
            command = [MINLAUNCH] + child.split()
        start, end, _, _ = self.timed(kit, command)
        stamps = (kit.read(record) or b"").split()
        if len(stamps) != 2:
            raise RuntimeError("%s: the child left no record" % which)
        child_start, child_end = (filetime_to_ns(s) for s in stamps)
        return {
            "to_child": (child_start - start) / 1e6,
            "to_exit": (end - start) / 1e6,
            "child_end_to_exit": (end - child_end) / 1e6,
        }

    def run_pair(self, kit, child_args, setup_args=None):
        """One SETUP.EXE run and one minimal-launcher run of the same child, in turn."""
        order = ["setup", "min"] if self.counter % 2 else ["min", "setup"]
        return {which: self.run_launcher(kit, which, child_args, setup_args) for which in order}


# ----- the measurements

def launch_comparison(bench, variant, name, ini_maker, lookup, runs):
    kit = bench.new_kit(variant, name, ini_maker("%s x 0" % CHILD), lookup=lookup)
    kit.ini_maker = ini_maker
    bench.run_pair(kit, "0")  # warm-up: file cache, the prefix's first window
    rows = []
    load_before = load_average()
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
    tail = [r["setup"]["child_end_to_exit"] - r["min"]["child_end_to_exit"] for r in rows]
    return {
        "runs": runs, "load": (load_before, load_average()),
        "setup_to_child": s("to_child", "setup"), "min_to_child": s("to_child", "min"),
        "setup_to_exit": s("to_exit", "setup"), "min_to_exit": s("to_exit", "min"),
        "extra_to_child": extra_child, "extra_to_exit": extra_exit, "tail_difference": tail,
    }


def ab_launches(bench, variant, builds, name, ini_maker, lookup, runs):
    """SETUP.EXE of several builds ([(label, path of its SETUP.EXE)]) and the minimal launcher
    in turn, the order rotated every round: each build's extra before the child and its tail,
    paired with the same round's minimal launcher."""
    kits = []
    for label, exe in builds:
        kit = bench.new_kit(variant, "%s-%s" % (name, label), ini_maker("%s x 0" % CHILD),
                            lookup=lookup)
        shutil.copy(exe, kit.path(kit.exe_name))
        kit.ini_maker = ini_maker
        kits.append((label, kit))
    baseline_kit = kits[0][1]
    bench.run_launcher(baseline_kit, "min", "0")  # warm-up: file cache, the first window
    for _, kit in kits:
        bench.run_launcher(kit, "setup", "0")
    entries = [("min", baseline_kit)] + kits
    rows = []
    load_before = load_average()
    for round_index in range(runs):
        shift = round_index % len(entries)
        row = {}
        for label, kit in entries[shift:] + entries[:shift]:
            row[label] = bench.run_launcher(kit, "min" if label == "min" else "setup", "0")
        rows.append(row)
    figures = {"runs": runs, "load": (load_before, load_average()), "builds": {}}
    for label, _ in builds:
        figures["builds"][label] = {
            "extra_to_child": [r[label]["to_child"] - r["min"]["to_child"] - FIXED_START_MS
                               for r in rows],
            "tail_difference": [r[label]["child_end_to_exit"] - r["min"]["child_end_to_exit"]
                                for r in rows]}
    return figures


def ab_report(figures, builds):
    """The A/B figures as Markdown: per kit, each build's extra before the child and tail, and
    its paired difference from the first build."""
    lines = []
    first = builds[0][0]
    for kind, per_kit in figures.items():
        lines.append("%s kit, %d rounds, load average %s -> %s; ms, min / median / max:"
                     % (kind, per_kit["runs"], per_kit["load"][0].split(" / ")[0],
                        per_kit["load"][1].split(" / ")[0]))
        lines.append("")
        lines.append("| SETUP.EXE build | extra before the child | paired difference from %s "
                     "(median) | tail: child end to exit beyond the minimal launcher |" % first)
        lines.append("|---|---|---|---|")
        base = per_kit["builds"][first]["extra_to_child"]
        for label, _ in builds:
            own = per_kit["builds"][label]
            lines.append("| %s | %s | %s | %s |" % (
                label, summary(own["extra_to_child"], 1),
                "%.1f" % median([a - b for a, b in zip(own["extra_to_child"], base)]),
                summary(own["tail_difference"], 1)))
        lines.append("")
    return "\n".join(lines)


def end_detection(bench, variant, runs):
    kit = bench.new_kit(variant, "enddetect", simple_ini("%s x 0" % CHILD))
    kit.ini_maker = simple_ini
    rng = random.Random(4711)
    rows = []
    load_before = load_average()
    for _ in range(runs):
        bench.counter += 1
        sleep = 600 + rng.randrange(600)  # a random phase against the 300 ms cycle
        rows.append(bench.run_pair(kit, str(sleep)))
    setup = [r["setup"]["child_end_to_exit"] for r in rows]
    baseline = statistics.median(r["min"]["child_end_to_exit"] for r in rows)
    return {"runs": runs, "load": (load_before, load_average()), "setup": setup,
            "min": [r["min"]["child_end_to_exit"] for r in rows],
            "beyond_baseline": [v - baseline for v in setup]}


def window_cost(bench, variant, runs):
    """WINPROBE.EXE window against WINPROBE.EXE exit: start to exit, in turn."""
    kit = bench.new_kit(variant, "winprobe", simple_ini("%s x 0" % CHILD))
    bench.timed(kit, [WINPROBE, "window"])  # warm-up: the prefix's first window
    times = {"exit": [], "window": []}
    load_before = load_average()
    for i in range(runs):
        for mode in (("exit", "window") if i % 2 else ("window", "exit")):
            start, end, _, _ = bench.timed(kit, [WINPROBE, mode])
            times[mode].append((end - start) / 1e6)
    return {"runs": runs, "load": (load_before, load_average()), "exit": times["exit"],
            "window": times["window"],
            "difference": [w - e for w, e in zip(times["window"], times["exit"])]}


def call_sum(calls):
    """The median over the probe's runs of the sum of its steps, the agent's left out."""
    return median([sum(ms for step, ms in run.items() if step != AGENT_STEP)
                   for run in calls["per_run"]])


def call_costs(bench, variant, name, ini_maker, lookup, runs):
    """CALLPROBE.EXE in fresh processes: ms per step, each step's list and each run's steps."""
    kit = bench.new_kit(variant, "callprobe-" + name, ini_maker("%s x 0" % CHILD), lookup=lookup)
    command = [CALLPROBE, "calls.txt", kit.base_name + ".INI"]
    bench.timed(kit, command)  # warm-up
    steps, per_run = {}, []
    for _ in range(runs):
        if os.path.exists(kit.path("calls.txt")):
            os.remove(kit.path("calls.txt"))
        bench.timed(kit, command)
        run = {}
        for line in (kit.read("calls.txt") or b"").decode("latin-1").splitlines():
            step, micros = line.split()
            run[step] = float(micros) / 1000.0
        if set(run) != {step for step, _ in CALL_STEPS}:
            raise RuntimeError("CALLPROBE.EXE left steps %s" % sorted(run))
        per_run.append(run)
        for step, ms in run.items():
            steps.setdefault(step, []).append(ms)
    return {"runs": runs, "steps": steps, "per_run": per_run}


STEADY_WINDOW_S = 3.0  # ten 300 ms poll cycles


def steady_rate(samples):
    """The process's CPU time per 30 s at its steady rate: the median over consecutive 3 s
    windows of the samples (ten poll cycles each). On this virtual machine a process's CPU
    time now and then grows tenfold for a second or two with the same number of time slices and
    context switches (the host's, not the program's, doing), in every program alike; the median
    window leaves those bursts out, the whole-span figure keeps them."""
    rates = []
    start = 0
    for end in range(1, len(samples)):
        span = (samples[end][0] - samples[start][0]) / 1e9
        if span >= STEADY_WINDOW_S - 0.05:
            rates.append((samples[end][1] - samples[start][1]) / 1e6 * 30 / span)
            start = end
    return median(rates) if rates else None


def wait_cpu(bench, variant, seconds, rounds):
    """CPU time of each launcher's process (all its threads) and of the wineserver while the
    child sleeps: sampled every 250 ms, taken between 1 s after the child's start and 1 s
    before its end, scaled to 30 s. SETUP.EXE, the minimal launcher, the poll-cycle program and
    the poll-cycle program with a hidden window on a second thread, in turn, `rounds` times."""
    kit = bench.new_kit(variant, "waitcpu", simple_ini("%s x 0" % CHILD))
    launchers = ["setup", "min", "poll", "pollwindow"]
    prefixes = {"min": [MINLAUNCH], "poll": [POLLCYCLE], "pollwindow": [POLLCYCLE, "/window"]}
    rows = {which: [] for which in launchers}
    load_before = load_average()
    for round_index in range(rounds):
        shift = round_index % len(launchers)
        for which in launchers[shift:] + launchers[:shift]:
            record = "stamps-%s.txt" % which
            if os.path.exists(kit.path(record)):
                os.remove(kit.path(record))
            child = "%s %s %d" % (CHILD, record, seconds * 1000)
            if which == "setup":
                kit.write_ini(simple_ini(child))
                command = [kit.exe_name]
            else:
                command = prefixes[which] + child.split()
            _, _, _, samples = bench.timed(kit, command, sample_every=0.25)
            stamps = (kit.read(record) or b"").split()
            child_start, child_end = (filetime_to_ns(s) for s in stamps)
            window = [s for s in samples if child_start + 1e9 <= s[0] <= child_end - 1e9]
            (t0, c0, w0), (t1, c1, w1) = window[0], window[-1]
            span = (t1 - t0) / 1e9
            rows[which].append({
                "span_s": span,
                "per_30s_ms": (c1 - c0) / 1e6 * 30 / span,
                "server_per_30s_ms": ((w1 - w0) / 1e6 * 30 / span) if w0 is not None else None,
                "steady_per_30s_ms": steady_rate(window),
            })
    return {"rounds": rounds, "load": (load_before, load_average()), "rows": rows}


def measure_variant(bench, variant, runs, cpu_seconds, cpu_rounds):
    figures = {}
    for name, step in (
            ("simple", lambda: launch_comparison(bench, variant, "simple", simple_ini, False, runs)),
            ("full", lambda: launch_comparison(bench, variant, "full", full_ini, True, runs)),
            ("detect", lambda: end_detection(bench, variant, runs)),
            ("window", lambda: window_cost(bench, variant, runs)),
            ("calls", lambda: call_costs(bench, variant, "simple", simple_ini, False, runs)),
            ("calls_full", lambda: call_costs(bench, variant, "full", full_ini, True, runs)),
            ("cpu", lambda: wait_cpu(bench, variant, cpu_seconds, cpu_rounds))):
        print("== %s: %s (load average %s)" % (variant.title, name, load_average()), flush=True)
        figures[name] = step()
    return figures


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
            # Complexity fits (BigO, RMS) are aggregates without a time of their own.
            if b.get("run_type") != "aggregate" or "real_time" not in b:
                continue
            name, aggregate = b["run_name"], b["aggregate_name"]
            rows.setdefault(name, {})[aggregate] = (b["real_time"], b["time_unit"])
        for name, aggregates in rows.items():
            if "median" in aggregates:
                value, unit = aggregates["median"]
                spread = aggregates.get("stddev", (0, unit))[0]
                figures.append((program, name, value, spread, unit))
    return figures


def sealed_size(exe, kitcheck):
    """The size of SETUP.EXE once `kitcheck --seal` has sealed a kit of SETUP.INI and a
    lookup file into a copy of it."""
    with tempfile.TemporaryDirectory() as kit:
        shutil.copy(exe, os.path.join(kit, "SETUP.EXE"))
        with open(os.path.join(kit, "SETUP.INI"), "w") as out:
            out.write("[Windows NT - Privileged]\nCommand=C:\\Tools\\tool.exe\n")
        with open(os.path.join(kit, "RuzIreDE.LKP"), "w") as out:
            out.write('46BDA767 0 "5.00 FT2" "5.00 FT2 (deutsch)"\n')
        subprocess.run([kitcheck, "--seal", kit], check=True, stdout=subprocess.DEVNULL)
        return os.path.getsize(os.path.join(kit, "SETUP.EXE"))


def size_and_imports(windows_build, kitcheck):
    exe = os.path.join(windows_build, "launch", "SETUP.EXE")
    # The x86_64 objdump reads both kinds of PE file; the i686 one only its own.
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], check=True,
                          stdout=subprocess.PIPE, universal_newlines=True).stdout
    dlls = [line.split(":", 1)[1].strip() for line in dump.splitlines() if "DLL Name:" in line]
    with open(exe, "rb") as f:
        layout = size_breakdown.pe_layout(f.read())
    return os.path.getsize(exe), dlls, layout, sealed_size(exe, kitcheck)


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
| later features (system libraries bound by full path, seal block, ...) | 61,952 |
| own entry point instead of the toolchain's start-up objects (-nostartfiles) | 52,224 |
| call frame tables of the remaining runtime pieces discarded (launch/setuplink.ld) | 51,712 |
"""

# Where SETUP.EXE's time before the child went under 64-bit Wine, found once with Wine's
# +timestamp traces and the probes above; kept here because a rerun measures only the result.
START_FINDINGS = """\
## Where SETUP.EXE's extra time before the child went, and what changed (measured once)

64-bit build under 64-bit Wine, on 2026-12-13 while four other sessions loaded the machine.
Found with `scripts/trace_start.py` (Wine's +timestamp relay traces of SETUP.EXE's own calls and
of each library's initialisation) and the probes above; before and after measured as A/B runs:
the SETUP.EXE builds and the minimal launcher in rotation, 15 rounds, one prefix, the whole
run under `chrt -f 1` (load average 2.2 falling to 0.8). Extra before the child, median, ms:

| SETUP.EXE build | simple kit | full kit |
|---|---|---|
| before (imports KERNEL32, msvcrt, USER32, ole32, SHELL32) | 94.6 | 109.8 |
| after the folder macro change below | 90.7 | 83.5 |
| experiment: the same, with USER32, ole32 and SHELL32 bound at their first call | 36.2 | 47.9 |

Then, once every system library was bound at run time by its full path (USER32 still at the top
of WinMain, on the main thread), the same A/B method, 15 rounds, load average 1.5 falling to 0.6:

| SETUP.EXE build | simple kit | full kit |
|---|---|---|
| USER32 bound at the top of WinMain | 51.2 | 89.2 |
| USER32 bound by the agent thread as its first act (shipped) | 24.7 | 47.3 |

Paired medians: -27.6 ms (simple), -37.3 ms (full).

Paired medians: the folder change saves 32.6 ms in the full kit (the simple kit has no path
checks: -4.8, noise); binding the three libraries at first call saves another 58.3 ms (simple)
and 30.9 ms (full).

- **USER32 (and ole32, SHELL32) bound at start.** The loader maps and initialises every import
  before WinMain, on the main thread: the trace shows user32.dll's initialisation alone taking
  40 ms there (it loads imm32, gdi32, win32u and the rest), `CALLPROBE.EXE` 35-98 ms for USER32
  and 8-23 ms more for ole32 and SHELL32 depending on load. The minimal launcher maps only
  KERNEL32 and msvcrt. USER32's first user is the agent thread, whose start the main thread
  waits for in 500 ms polls anyway; ole32 and SHELL32 serve only the Program Files lookup. The
  experiment (x86_64 delay-import libraries made with dlltool from mingw-w64's import
  libraries: the library is loaded by the thread that first calls into it) moves USER32's cost
  into the agent start's poll and removes ole32 and SHELL32 from kits without `$PROGFILES$`.
  SETUP.EXE now binds every system library at run time by its full path: USER32 by the agent
  thread as its first act, inside the agent start's poll (the main thread's own users of USER32
  come after that start has returned, or bind it themselves when no agent thread was started),
  ole32 and SHELL32 at the first `$PROGFILES$` lookup: the second table above. (binutils 2.40's
  i686 delay-import libraries could not have served: the linker drops their thunks and the
  calls jump to 0.)
- **Folder macros on every path check.** Every check path holding a `$` looked up the program
  folder in short and long form, though only `$INSDIR$` needs the short one, and the short form
  is a file-system query (`GetShortPathNameA`: 2-15 ms each under Wine, 28 checks in the full
  kit). Now a text without `$INSDIR$` or `$INSDIRLONG$` looks nothing up, and only `$INSDIR$`
  asks for the short form; each check that does hold a folder token still looks the folder up
  afresh, as designed.
- **What remains is mostly platform calls the utility must make** (see the table of
  `CALLPROBE.EXE` above): opening the service control manager for the privilege test (16-19 ms
  traced), the six INI reads, the short program folder asked twice before the agent starts
  (once for the lookup files, once for the INI and log names: one query would serve both),
  and in the full kit the Program Files lookup (COM and the shell) and one short-folder query
  per `$INSDIR$` check.
- **CPU while waiting** (the ratio below misses its bound of 1.1 on the 64-bit build). strace
  of SETUP.EXE and of the poll-cycle program shows the same system calls in every cycle (the
  200 ms pause, one request for the message queue, one wait request on the child); SETUP.EXE's
  own work per cycle is a few dozen instructions, and its agent thread used no CPU and made no
  context switch in 15 s once the desktop process was up. A copy of the poll-cycle program
  that also keeps a hidden window on a second thread, as SETUP.EXE does, rose from 16.3 to
  18.9 ms of main-thread CPU per 18 s against SETUP.EXE's 20.7 (medians of 4 rounds each under
  `chrt -f 1`, load average 6): more than half of the gap comes with a window-owning thread in the
  process, in Wine's message and server paths, not from a spin of SETUP.EXE's; the rest was
  within the machine's noise. A quiet rerun should settle it.
"""


def columns(variants, cell):
    return " | ".join(cell(v) for v in variants)


def heading(variant):
    """A column's title: the build and how its SETUP.EXE really ran."""
    return "%s: ran as %s" % (variant.title,
                              "; ".join(sorted(variant.runtimes.get("SETUP.EXE", {"?"}))))


def write_report(path, figures, variants):
    lines = []
    add = lines.append
    keys = [v.key for v in variants]
    per = figures["variants"]
    header = "| | %s |" % columns(variants, heading)
    rule = "|---|%s" % ("---|" * len(variants))

    def row(label, cell):
        add("| %s | %s |" % (label, columns(variants, cell)))

    add("# Performance of SETUP.EXE")
    add("")
    add("Written by `scripts/bench.sh` on %s (%s, %d cores); do not edit by hand. Figures are "
        "min / median / max over the runs unless a row says otherwise. Load average (1 / 5 / "
        "15 min) at the start of the run: %s; at its end: %s. The machine is shared: medians "
        "are the figures to quote, and each section gives the load average around it. "
        "Scheduling of the benchmark and every process it started: %s."
        % (figures["when"], platform.machine(), os.cpu_count() or 0, figures["load_start"],
           figures["load_end"], figures["scheduling"]))
    add("")
    add("## How each build ran")
    add("")
    add("Read from the processes themselves (/proc/PID/exe and the ntdll.so in /proc/PID/maps), "
        "not from what the kernel could do:")
    add("")
    add(header)
    add(rule)
    for program in ("SETUP.EXE", MINLAUNCH, POLLCYCLE, WINPROBE, CALLPROBE, CHILD):
        row(program, lambda v: "; ".join(sorted(v.runtimes.get(program, {"not seen"}))))
    add("")
    add("## Method")
    add("")
    add("- SETUP.EXE and a minimal launcher of a few lines (`bench/programs/minlaunch.cpp`: "
        "`CreateProcessA`, then `WaitForSingleObject`) start the same child "
        "(`bench/programs/stampchild.cpp`) in turn (A B A B), in one private prefix with a warm "
        "wineserver. Each build is compared with the launcher, child and probes built the same "
        "way and started by the same loader: the 64-bit build with `%s` directly (the `wine` "
        "wrapper would start the 32-bit loader first), the shipped 32-bit build with `wine`."
        % harness.WINE64)
    add("- Clocks: the host's CLOCK_REALTIME just before the loader is started and just after it "
        "has been reaped; the child's GetSystemTimePreciseAsFileTime at the start of WinMain and "
        "just before it exits. Wine reads the same host clock, so the figures are comparable.")
    add("- Fixed waits that the design requires and that are subtracted: %d ms before the child "
        "(the agent start's first 500 ms poll and the 500 ms settling pause). After the child "
        "has ended, SETUP.EXE notices it at its next poll: up to one %d ms pause, by design."
        % (FIXED_START_MS, PAUSE_MS))
    add("- *Extra before the child* = SETUP.EXE's time to the child's start − the minimal "
        "launcher's − %d ms. *Extra to exit* = the same for the launcher's exit; it still holds "
        "the poll pause after the child's end (0 to %d ms). *Tail* = SETUP.EXE's child-end-to-"
        "exit − the minimal launcher's: the remaining poll pause, the agent window's close and "
        "the exit." % (FIXED_START_MS, PAUSE_MS))
    add("- Simple kit: `Command` only, debugging off. Full kit: debugging on, a 1,000-record "
        "RuzIreDE.LKP (German, the only language shipped, so the banner's text is looked up), "
        "%d path checks with date and folder tokens (as many as fit the 1,023 characters of an "
        "INI value), 5 disk space checks." % len(full_checks()))
    add("- Window cost: `bench/programs/winprobe.cpp` registers a class, creates a hidden window "
        "on a second thread, runs its loop and closes it, against the same program exiting at "
        "once (both map the same libraries). For information: SETUP.EXE's agent window is made "
        "inside the agent start's 500 ms poll, so this cost is not part of the extra time and "
        "is not subtracted.")
    add("- Platform calls: `bench/programs/callprobe.cpp` makes the calls SETUP.EXE makes before "
        "its launch, in its order, in a fresh process that imports only KERNEL32 and the C "
        "runtime (like the minimal launcher), and times each step with "
        "QueryPerformanceCounter. Like SETUP.EXE, it loads USER32 on a second thread that keeps "
        "a hidden window, and the kit's INI file decides its kit-dependent steps. The sum of "
        "its steps (the agent's left out) is the platform's share of the extra before the "
        "child; what SETUP.EXE spends beyond it is its own code, its lookup file parsing, and "
        "the timer slack of the agent start's fixed waits.")
    add("- CPU while waiting: the child sleeps %d s; the CPU time of the launcher's process (all "
        "its threads, nanoseconds from /proc/PID/task/*/schedstat) and of the wineserver is "
        "sampled every 250 ms and taken between 1 s after the child's start and 1 s before its "
        "end, scaled to 30 s. SETUP.EXE, the minimal launcher, `bench/programs/pollcycle.cpp` "
        "(nothing but the fixed cycle: up to 100 ms on the child, a 200 ms pause, a look at the "
        "message queue) and the same program keeping a hidden window on a second thread, as "
        "SETUP.EXE's agent does (`/window`), in turn, %d rounds. The steady rate is each run's "
        "median over 3 s windows (ten poll cycles): on this virtual machine a process's CPU "
        "time now and then grows tenfold for a second or two with the same number of time "
        "slices and context switches, in every program alike (the host's doing); the steady "
        "rate leaves those bursts out, the whole-span figure keeps them."
        % (figures["cpu_seconds"], figures["cpu_rounds"]))
    add("- End detection: children that sleep 600 to 1,200 ms (a random phase against the "
        "300 ms cycle); the delay from the child's last timestamp to the launcher's exit, and "
        "SETUP.EXE's delay beyond the minimal launcher's median.")
    add("- Micro-benchmarks: the Google Benchmark programs of bench/, native Release build, "
        "5 repetitions each, median real time.")
    add("")

    for kind, title, bound in (
            ("simple", "Simple kit", 25),
            ("full", "Full kit", 50)):
        runs = per[keys[0]][kind]["runs"]
        add("## %s: time to the child (%d runs each)" % (title, runs))
        add("")
        add(header)
        add(rule)
        row("load average before / after", lambda v: " → ".join(
            a.split(" / ")[0] for a in per[v.key][kind]["load"]))
        row("SETUP.EXE: start to child's start", lambda v: summary(per[v.key][kind]["setup_to_child"]))
        row("minimal launcher: start to child's start",
            lambda v: summary(per[v.key][kind]["min_to_child"]))
        row("**extra before the child** (beyond %d ms fixed; 64-bit bound: < %d ms at the "
            "median)" % (FIXED_START_MS, bound),
            lambda v: "**%s**" % summary(per[v.key][kind]["extra_to_child"], 1))
        row("SETUP.EXE: start to exit", lambda v: summary(per[v.key][kind]["setup_to_exit"]))
        row("minimal launcher: start to exit", lambda v: summary(per[v.key][kind]["min_to_exit"]))
        row("extra to exit (beyond %d ms fixed, holds the poll pause)" % FIXED_START_MS,
            lambda v: summary(per[v.key][kind]["extra_to_exit"], 1))
        row("tail: child end to exit, SETUP.EXE − minimal launcher",
            lambda v: summary(per[v.key][kind]["tail_difference"], 1))
        add("")

    add("## Where the time before the child goes: the platform calls SETUP.EXE makes")
    add("")
    add("Medians over %d fresh processes of `CALLPROBE.EXE`, in ms, in the simple kit (the "
        "full kit's in brackets)." % per[keys[0]]["calls"]["runs"])
    add("")
    add("| step | what SETUP.EXE does with it | %s |" % columns(variants, heading))
    add("|---|---|%s" % ("---|" * len(variants)))
    for step, meaning in CALL_STEPS:
        add("| %s | %s | %s |" % (step, meaning, columns(variants, lambda v: "%.1f (%.1f)" % (
            median(per[v.key]["calls"]["steps"].get(step, [])),
            median(per[v.key]["calls_full"]["steps"].get(step, []))))))
    add("| **sum without %s** | the platform calls the main thread makes before its launch, "
        "beside the extra before the child above | %s |" % (AGENT_STEP, columns(
            variants, lambda v: "**%.1f (%.1f)** against %.1f (%.1f)" % (
                call_sum(per[v.key]["calls"]), call_sum(per[v.key]["calls_full"]),
                median(per[v.key]["simple"]["extra_to_child"]),
                median(per[v.key]["full"]["extra_to_child"])))))
    add("")
    add("## The platform's window cost, for information (%d runs each)"
        % per[keys[0]]["window"]["runs"])
    add("")
    add(header)
    add(rule)
    row("load average before / after", lambda v: " → ".join(
        a.split(" / ")[0] for a in per[v.key]["window"]["load"]))
    row("probe exiting at once: start to exit", lambda v: summary(per[v.key]["window"]["exit"]))
    row("probe with a hidden window on a second thread", lambda v: summary(per[v.key]["window"]["window"]))
    row("**window cost** (pairwise difference)",
        lambda v: "**%s**" % summary(per[v.key]["window"]["difference"], 1))
    add("")
    if START_FINDINGS:
        lines.extend(START_FINDINGS.rstrip("\n").split("\n"))
        add("")

    add("## CPU time while waiting %d s for a child (%d rounds, medians per 30 s)"
        % (figures["cpu_seconds"], figures["cpu_rounds"]))
    add("")
    add(header)
    add(rule)
    row("load average before / after", lambda v: " → ".join(
        a.split(" / ")[0] for a in per[v.key]["cpu"]["load"]))
    cpu_programs = (("setup", "SETUP.EXE"), ("poll", "poll-cycle program"),
                    ("pollwindow", "poll-cycle program with a hidden window on a second thread"),
                    ("min", "minimal launcher"))
    for which, label in cpu_programs:
        row("%s: its process, ms (min / median / max)" % label, lambda v: summary(
            [r["per_30s_ms"] for r in per[v.key]["cpu"]["rows"].get(which, [])], 1))
        row("%s: the wineserver meanwhile, ms" % label, lambda v: summary(
            [r["server_per_30s_ms"] for r in per[v.key]["cpu"]["rows"].get(which, [])
             if r["server_per_30s_ms"] is not None], 1))

    for which, label in cpu_programs[:3]:
        row("%s: its process at its steady rate, ms (median 3 s window)" % label,
            lambda v: summary([r["steady_per_30s_ms"]
                               for r in per[v.key]["cpu"]["rows"].get(which, [])
                               if r.get("steady_per_30s_ms") is not None], 1))

    def ratio(v, over, under, field="per_30s_ms"):
        rows = per[v.key]["cpu"]["rows"]
        over_values = [r[field] for r in rows.get(over, []) if r.get(field) is not None]
        under_values = [r[field] for r in rows.get(under, []) if r.get(field) is not None]
        if not over_values or not under_values:
            return "-"
        return "%.2f" % (median(over_values) / median(under_values))

    row("**SETUP.EXE / poll-cycle program** (medians; bound 1.1)",
        lambda v: "**%s**" % ratio(v, "setup", "poll"))
    row("poll-cycle program with the window / without it (medians): the platform's share",
        lambda v: ratio(v, "pollwindow", "poll"))
    row("SETUP.EXE / poll-cycle program with the window (medians): SETUP.EXE's own share",
        lambda v: ratio(v, "setup", "pollwindow"))
    row("the same three at the steady rate: SETUP.EXE / poll-cycle program; with the window / "
        "without; SETUP.EXE / with the window", lambda v: "; ".join(
            ratio(v, over, under, "steady_per_30s_ms") for over, under in (
                ("setup", "poll"), ("pollwindow", "poll"), ("setup", "pollwindow"))))
    add("")
    add("## End detection (%d runs each)" % per[keys[0]]["detect"]["runs"])
    add("")
    add(header)
    add(rule)
    row("load average before / after", lambda v: " → ".join(
        a.split(" / ")[0] for a in per[v.key]["detect"]["load"]))
    row("SETUP.EXE: child's end to exit", lambda v: summary(per[v.key]["detect"]["setup"], 1))
    row("minimal launcher: child's end to exit", lambda v: summary(per[v.key]["detect"]["min"], 1))
    row("**SETUP.EXE beyond the minimal launcher's median** (bound: max ≤ %d + 20)" % PAUSE_MS,
        lambda v: "**%s**" % summary(per[v.key]["detect"]["beyond_baseline"], 1))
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
    for variant, (size, dlls, _, sealed) in zip(variants, figures["sizes"]):
        add("- %s: SETUP.EXE (MinSizeRel, stripped) **%s bytes** (%.1f KiB), sealed by "
            "`kitcheck --seal` **%s bytes**; imports: %s."
            % (variant.title, format(size, ","), size / 1024.0, format(sealed, ","),
               ", ".join(dlls)))
    add("")
    add("How the shipped 32-bit SETUP.EXE's size came down (measured once, with `-Wl,-Map` "
        "maps of each step):")
    add("")
    lines.extend(SIZE_HISTORY.rstrip("\n").split("\n"))
    add("")
    add("Sections (each takes whole 512-byte blocks of the file; `python3 scripts/size.py` also "
        "lists what fills them):")
    add("")
    for variant, (_, _, (headers, _, sections), _) in zip(variants, figures["sizes"]):
        add("%s:" % variant.title)
        add("")
        add("| section | bytes used | bytes in the file |")
        add("|---|---|---|")
        add("| headers | | %s |" % format(headers, ","))
        for name, used, stored in sections:
            add("| %s | %s | %s |" % (name, format(used, ","), format(stored, ",")))
        add("")
    add("")
    with open(path, "w") as out:
        out.write("\n".join(lines))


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
    options = parser.parse_args()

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
