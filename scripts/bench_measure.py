#!/usr/bin/env python3
"""The measuring half of the benchmarks (scripts/bench.py runs it, scripts/bench_report.py
writes what it measured): kits, SETUP.EXE and the bench programs run under Wine and timed
against a minimal launcher, the platform's own costs, CPU time while waiting, end detection,
kitrun's tries of the example kit cold and warm, the native micro-benchmarks, size and imports.

The waits SETUP.EXE makes by design and the INI value limit are read from the C++ sources
that define them (cpp_constant), so that a changed wait or limit changes the benchmark too.
"""

import glob
import json
import os
import random
import re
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
import examplekit  # noqa: E402
import harness  # noqa: E402,F401  (the end-to-end tests' Wine harness, bench.py's too)
import size as size_breakdown  # noqa: E402

KITRUN = os.path.join(ROOT, "kitrun", "bin", "kitrun")

PRODUCT_FOLDERS = ("host", "launch", "identity", "tokenize")


def cpp_constant(name):
    """The number the product's C++ sources define for `name` (`const T name = N;`), wherever
    it stands; fails when it is defined nowhere or with two values."""
    pattern = re.compile(r"\b%s\s*=\s*(\d+)\s*;" % re.escape(name))
    found = set()
    for folder in PRODUCT_FOLDERS:
        for path in glob.glob(os.path.join(ROOT, folder, "*.[ch]*")):
            with open(path, encoding="utf-8", errors="replace") as f:
                found.update(int(value) for value in pattern.findall(f.read()))
    if len(found) != 1:
        raise RuntimeError("the C++ constant %s is defined %s" % (
            name, "nowhere" if not found else "with the values %s" % sorted(found)))
    return found.pop()


# The agent's start: one poll for the started flag, then the settling pause.
FIXED_START_MS = cpp_constant("kStartPollMs") + cpp_constant("kSettleMs")
PAUSE_MS = cpp_constant("kPollPauseMs")  # the pause of every wait cycle
FILETIME_UNIX_EPOCH = 116444736000000000  # 1970-01-01 in 100 ns units since 1601
# SETUP.EXE reads INI values into a buffer of this size, the NUL included.
INI_VALUE_LIMIT = cpp_constant("kIniValueBufferSize") - 1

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
    ("control-ini-reads", "the INI reads of section Control (EnableDebug, Log, Elevate)"),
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


# ----- kitrun's tries

# The kinds of try, in the order of a round: a prefix made for the try alone (--no-cache), an
# empty cache (the prefix is made, cached, then copied), and a copy of the cached prefix.
TRY_KINDS = (("cold", ["--no-cache"]), ("made", []), ("warm", []))


def descendants(pid):
    """The processes below pid, from /proc/*/stat's parent fields."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        children = [child for child, of in parents.items() if of == parent]
        found += children
        todo += children
    return found


def kitrun_try(build, kit, cache, arguments):
    """One kitrun command on the kit, one run: its wall-clock seconds (start to reaped), its
    report, and how its Wine programs ran (runtime labels seen among its processes)."""
    command = [sys.executable, KITRUN, kit, "--build", build, "--format", "json"] + arguments
    labels = set()
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=dict(os.environ, XDG_CACHE_HOME=cache))
    done = threading.Event()

    def watch():
        while not done.is_set():
            for pid in descendants(process.pid):
                label = runtime_of(pid)
                if label:
                    labels.add(label)
            done.wait(0.5)

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        out, err = process.communicate(timeout=1800)
    finally:
        seconds = time.monotonic() - start
        done.set()
        watcher.join()
    report = json.loads(out) if out.strip() else None
    run = report["runs"][0] if report else None
    if process.returncode != 0 or not run or run["exit_code"] != 0:
        raise RuntimeError("kitrun %s did not install the example kit (status %d): %s"
                           % (" ".join(arguments), process.returncode, err or out))
    return seconds, report, labels


def kitrun_tries(build, rounds):
    """kitrun on the example kit, one run per try, `rounds` rounds of a cold, a made and a warm
    try (the order turned each round): wall-clock seconds of each kitrun command, the seconds
    its prefix took to be ready and the seconds of its run, from its report."""
    build = os.path.abspath(build)
    folder = tempfile.mkdtemp(prefix="bench-kitrun-")
    try:
        kit = examplekit.assemble(os.path.join(folder, "example"),
                                  os.path.join(build, "launch", "SETUP.EXE"))
        warm_cache = os.path.join(folder, "warm-cache")
        kitrun_try(build, kit, warm_cache, [])  # makes the warm tries' cached prefix
        figures = {kind: {"total": [], "prefix": [], "run": []} for kind, _ in TRY_KINDS}
        labels = set()
        load_before = load_average()
        for index in range(rounds):
            shift = index % len(TRY_KINDS)
            for kind, arguments in TRY_KINDS[shift:] + TRY_KINDS[:shift]:
                cache = warm_cache if kind == "warm" else os.path.join(folder, "cache-%d" % index)
                seconds, report, seen = kitrun_try(build, kit, cache, arguments)
                wanted = {"cold": "new", "made": "made", "warm": "cache"}[kind]
                if report["prefix"]["source"] != wanted:
                    raise RuntimeError("a %s try's prefix came from %s" % (kind, report["prefix"]))
                figures[kind]["total"].append(seconds)
                figures[kind]["prefix"].append(report["prefix"]["seconds"])
                figures[kind]["run"].append(report["runs"][0]["seconds"])
                labels |= seen
                if cache != warm_cache:
                    shutil.rmtree(cache, ignore_errors=True)
        return {"rounds": rounds, "load": (load_before, load_average()), "tries": figures,
                "runtimes": sorted(labels), "build": build}
    finally:
        shutil.rmtree(folder, ignore_errors=True)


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
