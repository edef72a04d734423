#!/usr/bin/env python3
"""Where SETUP.EXE's time before its child goes, from Wine's own traces: runs the 64-bit
SETUP.EXE and the minimal launcher of a bench build under the wine64 loader with
WINEDEBUG=+timestamp,+relay,+loaddll, the relay limited to the calls SETUP.EXE makes itself (so
the trace costs little), and prints the phases of each start, the libraries' initialisation
and every call of SETUP.EXE that took 1 ms or more.

    trace_start.py [--build build/bench-windows64] [--kit simple|full] [--runs N]

Run scripts/bench.sh once first (it builds build/bench-windows64). Relay tracing itself adds
time to every traced call: read the phases as shares of the whole, next to the untraced
figures of PERFORMANCE.md.
"""

import argparse
import collections
import os
import re
import statistics
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import bench  # noqa: E402
import harness  # noqa: E402

# The calls of SETUP.EXE that the relay traces: its KERNEL32 and C runtime imports other than
# memory and string helpers, and what it calls in the libraries it binds later.
TRACED = [
    "kernel32.GetStartupInfoA", "kernel32.GetModuleFileNameA", "kernel32.GetShortPathNameA",
    "kernel32.GetLocaleInfoA", "kernel32.GetPrivateProfileStringA", "kernel32.CreateThread",
    "kernel32.WaitForSingleObject", "kernel32.Sleep", "kernel32.GetVersionExA",
    "kernel32.GetVersion", "kernel32.LoadLibraryA", "kernel32.LoadLibraryExA",
    "kernel32.FreeLibrary", "kernel32.GetModuleFileNameW",
    "kernel32.CreateProcessA", "kernel32.ExpandEnvironmentStringsA",
    "kernel32.SetCurrentDirectoryA", "kernel32.GetDiskFreeSpaceA", "kernel32.GetSystemDirectoryA",
    "kernel32.IsDBCSLeadByte", "kernelbase.GetDiskFreeSpaceExA",
    "msvcrt._stat64", "msvcrt._stat", "msvcrt._stat32", "msvcrt.fopen", "msvcrt.fclose",
    "msvcrt.fread", "msvcrt.fflush", "msvcrt._localtime64", "msvcrt.localtime",
    "user32.RegisterClassA", "user32.CreateWindowExA", "user32.GetMessageA",
    "user32.SendMessageA", "user32.PeekMessageA", "user32.MessageBoxA",
    "ole32.CoInitialize", "ole32.CoUninitialize", "shell32.SHGetMalloc",
    "shell32.SHGetSpecialFolderLocation", "shell32.SHGetPathFromIDListA",
    "shfolder.SHGetFolderPathA", "advapi32.OpenSCManagerA", "advapi32.CloseServiceHandle",
]

LINE = re.compile(r"^(\d+\.\d+):([0-9a-f]+):(.*)$")
CALL = re.compile(r"^(Call|Ret)\s+(\S+?)\(")
DLL_ATTACH = re.compile(r'^(Call|Ret)\s+PE DLL \(.*L"([^"]+)",reason=PROCESS_ATTACH')


def events_of(path):
    """[(seconds, thread, text)] of a trace file."""
    events = []
    with open(path, "rb") as f:
        for raw in f:
            match = LINE.match(raw.decode("latin-1").rstrip("\n"))
            if match:
                events.append((float(match.group(1)), match.group(2), match.group(3)))
    return events


def analyse(events):
    """The phases of one process's start, in ms from its first trace line."""
    t0 = events[0][0]
    main = events[0][1]
    ms = lambda t: (t - t0) * 1000.0
    phases = collections.OrderedDict()
    attach, calls, open_calls, open_attach = [], [], {}, {}
    first = {}
    for t, thread, text in events:
        match = DLL_ATTACH.match(text)
        if match and thread == main:
            kind, name = match.groups()
            if kind == "Call":
                open_attach[name] = t
                first.setdefault("first library initialised", t)
            elif name in open_attach:
                attach.append((name, ms(t) - ms(open_attach.pop(name))))
            continue
        match = CALL.match(text)
        if not match:
            continue
        kind, name = match.groups()
        short = name.split(".", 1)[-1]
        if kind == "Call":
            open_calls[(thread, name)] = t
            first.setdefault("call " + short, t)
            if short == "Sleep" and thread == main:
                first["agent settling pause"] = t
        else:
            started = open_calls.pop((thread, name), None)
            if started is not None:
                calls.append((ms(started), short, ms(t) - ms(started), thread == main))
                if short == "Sleep" and thread == main:
                    first.setdefault("agent start over", t)
    for key, t in first.items():
        phases[key] = ms(t)
    return phases, attach, calls


def run_traced(environment, kit, command, trace):
    env = dict(environment.env)
    env["WINEDEBUG"] = "+timestamp,+relay,+loaddll"
    with open(trace, "wb") as out:
        subprocess.run([harness.WINE64] + command, cwd=kit.folder, env=env, stdout=out,
                       stderr=subprocess.STDOUT, timeout=120)
    # Only the launcher's own lines: the child and Wine's services write to the same output.
    events = events_of(trace)
    group = thread_group(events, events[0][1])
    return [e for e in events if e[1] in group]


def thread_group(events, main):
    """The main thread and the threads it created (their first lines follow its CreateThread)."""
    group = {main}
    creating = False
    for _, thread, text in events:
        if thread == main and text.startswith("Call") and ".CreateThread(" in text:
            creating = True
        elif creating and thread not in group and "Starting thread proc" in text:
            group.add(thread)
            creating = False
    return group


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench-windows64"))
    parser.add_argument("--kit", choices=("simple", "full"), default="simple")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()

    environment = harness.WineEnvironment(options.build, loader=harness.WINE64)
    try:
        environment.start()
        tracer = bench.Bench(environment)
        variant = bench.Variant("x64", "64-bit build", options.build, harness.WINE64)
        maker = bench.full_ini if options.kit == "full" else bench.simple_ini
        kit = tracer.new_kit(variant, "trace", maker("%s stamps.txt 0" % bench.CHILD),
                             lookup=options.kit == "full")
        subprocess.run([harness.WINE64, "reg", "add", "HKCU\\Software\\Wine\\Debug", "/v",
                        "RelayInclude", "/d", ";".join(TRACED), "/f"], env=environment.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        # Warm-up: the prefix's first window starts its desktop process.
        subprocess.run([harness.WINE64, kit.exe_name], cwd=kit.folder, env=environment.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        results = {"setup": [], "min": []}
        for run in range(options.runs):
            for which, command in (("setup", [kit.exe_name]),
                                   ("min", [bench.MINLAUNCH, bench.CHILD, "stamps.txt", "0"])):
                trace = os.path.join(environment.root, "trace-%s-%d.txt" % (which, run))
                results[which].append(analyse(run_traced(environment, kit, command, trace)))
    finally:
        environment.stop()
    report(results, options)


def key_figures(phases, is_setup):
    """Before the agent thread, the agent start, and after it up to CreateProcessA, in ms."""
    launch = phases.get("call CreateProcessA")
    if not is_setup:
        return {"to CreateProcessA": launch}
    created = phases.get("call CreateThread")
    over = phases.get("agent start over")
    if None in (launch, created, over):
        return {}
    return {"to CreateProcessA": launch, "before the agent thread": created,
            "agent start (fixed 1000 ms)": over - created, "after the agent start": launch - over,
            "to CreateProcessA less the agent start": launch - (over - created)}


def report(results, options):
    def med(values):
        return statistics.median(values) if values else float("nan")

    print("SETUP.EXE (%s kit) and the minimal launcher under 64-bit Wine, relay-traced, "
          "%d runs each; ms from the process's first trace line, medians"
          % (options.kit, options.runs))
    figures = {}
    for which in ("setup", "min"):
        rows = [key_figures(p, which == "setup") for p, _, _ in results[which]]
        figures[which] = {k: med([r[k] for r in rows if r.get(k) is not None])
                          for k in (rows[0] if rows else {})}
    print("\n== key figures")
    for key, value in figures["setup"].items():
        print("  %8.1f  SETUP.EXE: %s" % (value, key))
    print("  %8.1f  minimal launcher: to CreateProcessA" % figures["min"]["to CreateProcessA"])
    if "to CreateProcessA less the agent start" in figures["setup"]:
        print("  %8.1f  SETUP.EXE's extra (to CreateProcessA less the agent start, less the "
              "minimal launcher's)" % (figures["setup"]["to CreateProcessA less the agent start"]
                                       - figures["min"]["to CreateProcessA"]))
    for which, title in (("setup", "SETUP.EXE"), ("min", "minimal launcher")):
        attach = collections.defaultdict(list)
        for _, dlls, _ in results[which]:
            for name, span in dlls:
                attach[name].append(span)
        print("\n== %s: library initialisation on the main thread (DllMain), ms" % title)
        for name, spans in sorted(attach.items(), key=lambda item: -med(item[1])):
            if med(spans) >= 0.5:
                print("  %8.1f  %s" % (med(spans), name.rsplit("\\", 1)[-1]))
        print("== %s: calls of 1 ms or more, run by run (M = main thread; waits left out)"
              % title)
        for run, (_, _, calls) in enumerate(results[which]):
            listed = ["%s%s %.1f" % ("M " if on_main else "", name, span)
                      for _, name, span, on_main in calls
                      if span >= 1.0 and name not in ("WaitForSingleObject", "Sleep",
                                                      "GetMessageA")]
            print("  run %d: %s" % (run + 1, ", ".join(listed)))


if __name__ == "__main__":
    main()
