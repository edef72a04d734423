#!/usr/bin/env python3
"""The reporting half of the benchmarks: PERFORMANCE.md from the figures scripts/bench_measure.py
measured (or a figures file saved by an earlier run), and the A/B comparison's table.

What was measured once and is worth keeping (how SETUP.EXE's size came down, where its start
time went) is not measured again by a rerun: it stands in bench/measured-once/ as Markdown and
goes into PERFORMANCE.md as it is.
"""

import os
import platform
import statistics

from bench_measure import (AGENT_STEP, CALL_STEPS, CALLPROBE, CHILD, FIXED_START_MS, MINLAUNCH,
                           PAUSE_MS, POLLCYCLE, ROOT, WINPROBE, full_checks, harness, median)

MEASURED_ONCE = os.path.join(ROOT, "bench", "measured-once")


def measured_once(name):
    """The lines of bench/measured-once/NAME."""
    with open(os.path.join(MEASURED_ONCE, name), encoding="utf-8") as f:
        return f.read().rstrip("\n").split("\n")


def summary(values, digits=0):
    if not values:
        return "n/a"
    fmt = "%%.%df" % digits
    return "%s / %s / %s" % (fmt % min(values), fmt % statistics.median(values), fmt % max(values))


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


KITRUN_HEADING = "## kitrun: a try of the example kit, cold and warm"


def kitrun_section(kitrun, when=None):
    """The lines of PERFORMANCE.md's kitrun section, from kitrun_tries' figures."""
    tries = kitrun["tries"]
    lines = [KITRUN_HEADING, ""]
    lines.append(
        "`kitrun examples/kit` (the example kit with its MSI package, one run that installs it) "
        "with the shipped 32-bit build%s, %d rounds of three tries in turn (the order turned "
        "each round), each kitrun command timed from its start to its end: *cold* makes a "
        "prefix for the try alone (`--no-cache`); *made* finds an empty cache, so it makes the "
        "prefix, caches it and copies it; *warm* copies the cached pristine prefix (one made "
        "beforehand). Seconds, min / median / max; load average %s before, %s after. Wine's "
        "programs ran as: %s."
        % (" (measured on its own on %s, apart from the rest of this file)" % when if when else "",
           kitrun["rounds"], kitrun["load"][0].split(" / ")[0], kitrun["load"][1].split(" / ")[0],
           "; ".join(kitrun["runtimes"]) or "not seen"))
    lines.append("")
    lines.append("| try | kitrun, start to end | its prefix ready (display, prefix, session) | "
                 "its run of SETUP.EXE |")
    lines.append("|---|---|---|---|")
    for kind, label in (("cold", "cold (`--no-cache`)"), ("made", "made (empty cache)"),
                        ("warm", "warm (cached prefix)")):
        lines.append("| %s | %s | %s | %s |" % (label, summary(tries[kind]["total"], 1),
                                                summary(tries[kind]["prefix"], 1),
                                                summary(tries[kind]["run"], 1)))
    cold, warm = median(tries["cold"]["total"]), median(tries["warm"]["total"])
    lines.append("| **warm / cold** (medians; goal at most 0.5) | **%.2f** | %.2f | |"
                 % (warm / cold, median(tries["warm"]["prefix"]) / median(tries["cold"]["prefix"])))
    lines.append("")
    return lines


def replace_kitrun_section(path, kitrun, when):
    """Rewrites only the kitrun section of an existing PERFORMANCE.md (bench.py --kitrun-only),
    or adds it before the micro-benchmarks; the rest stays as its full run wrote it."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    section = kitrun_section(kitrun, when)
    if KITRUN_HEADING in lines:
        start = lines.index(KITRUN_HEADING)
        end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")),
                   len(lines))
    else:
        start = end = next((i for i, line in enumerate(lines)
                            if line.startswith("## Micro-benchmarks")), len(lines))
    lines[start:end] = section
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


def call_sum(calls):
    """The median over the probe's runs of the sum of its steps, the agent's left out."""
    return median([sum(ms for step, ms in run.items() if step != AGENT_STEP)
                   for run in calls["per_run"]])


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
    add("- kitrun: the example kit tried by kitrun with and without its cache of pristine "
        "prefixes (see its section).")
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
    lines.extend(measured_once("start-time.md"))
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
    if figures.get("kitrun"):
        lines.extend(kitrun_section(figures["kitrun"]))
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
    lines.extend(measured_once("size-history.md"))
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
