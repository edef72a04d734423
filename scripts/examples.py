#!/usr/bin/env python3
"""The guide's examples, made by the tools themselves: the worked example's INI file and
autorun.inf, kitcheck's report on it and on a kit with faults, the seal report, kitrun's report,
the run log and its banner, the log of a kit whose seal is broken with its message box, and the
Wine versions the tests run on. Each stands in the documents between the lines
`<!-- example: NAME -->` and `<!-- end of example -->`; nothing else between them is kept.

    python3 scripts/examples.py --check [--only native|wine]
    python3 scripts/examples.py --write [--only native|wine]

--check makes every example and compares it with the documents, fields that differ from run to
run masked (each example lists its own below); it prints each block that differs, with the
document that holds it, and exits 1. --write rewrites the blocks that differ. The `native`
examples need only kitcheck for Linux (build/native); the `wine` ones need the Windows build
(build/windows), 32-bit Wine and Xvfb, and run kitrun (a few minutes). --check also holds every
run-log line quoted in the documents against kitrun's module of log lines.

Options: --build DIR (the Windows build, default build/windows), --kitcheck PATH (default
build/native/kitcheck/kitcheck).
"""

import argparse
import difflib
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "kitrun"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from kitrun import loglines  # noqa: E402

BEGIN = re.compile(r"<!-- example: ([a-z0-9-]+) -->$")
END = "<!-- end of example -->"
EXAMPLE_KIT = os.path.join(ROOT, "examples", "kit")
# The moment kitcheck's report of the worked example is made for.
REPORT_DATE = "2007-08-21T14:05"


def documents():
    """The documents that may hold examples, as paths from the top of the checkout."""
    return ["README.md", "DEVELOPING.md"] + sorted(
        os.path.relpath(path, ROOT) for path in glob.glob(os.path.join(ROOT, "docs", "*.md")))


def fenced(language, text):
    return "```%s\n%s\n```" % (language, text.rstrip("\n"))


def read_text(path, encoding="utf-8"):
    with open(path, "rb") as stream:
        return stream.read().decode(encoding).replace("\r\n", "\n")


class Tools:
    """Runs the tools on the example kit, each at most once, in a folder of its own."""

    def __init__(self, options):
        self.build = os.path.abspath(options.build)
        self.kitcheck_path = os.path.abspath(options.kitcheck)
        self.folder = tempfile.mkdtemp(prefix="examples-")
        self.cache = {}

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def once(self, key, make):
        if key not in self.cache:
            self.cache[key] = make()
        return self.cache[key]

    def kitcheck(self, arguments, cwd, statuses=(0,)):
        if not os.path.exists(self.kitcheck_path):
            raise RuntimeError("no kitcheck at %s: build the native preset (cmake --build --preset "
                               "native --target kitcheck)" % self.kitcheck_path)
        result = subprocess.run([self.kitcheck_path] + arguments, cwd=cwd, capture_output=True,
                                text=True, timeout=120)
        if result.returncode not in statuses:
            raise RuntimeError("kitcheck %s ended with %d: %s%s" % (
                " ".join(arguments), result.returncode, result.stdout, result.stderr))
        return result.stdout

    def setup_exe(self):
        path = os.path.join(self.build, "launch", "SETUP.EXE")
        if not os.path.exists(path):
            raise RuntimeError("no %s: build the windows preset" % path)
        return path

    def example_kit(self, name):
        """A copy of the worked example kit with its MSI package and the build's SETUP.EXE, in
        a folder `name` holding the folder `kit`; answers the folder."""
        import examplekit
        folder = os.path.join(self.folder, name)
        examplekit.assemble(os.path.join(folder, "kit"), self.setup_exe())
        return folder

    def kitrun(self, folder, arguments):
        command = [sys.executable, os.path.join(ROOT, "kitrun", "bin", "kitrun"), "kit/"] + \
            arguments + ["--build", self.build]
        result = subprocess.run(command, cwd=folder, capture_output=True, text=True, timeout=1800)
        if result.returncode != 0:
            raise RuntimeError("kitrun %s ended with %d:\n%s%s" % (
                " ".join(arguments), result.returncode, result.stdout, result.stderr))
        return result.stdout

    def sealed_kit(self):
        """The example kit sealed by kitcheck: (folder, kitcheck's report)."""
        def make():
            folder = self.example_kit("sealed")
            return folder, self.kitcheck(["--seal", "kit/"], folder)
        return self.once("sealed", make)

    def two_runs(self):
        """kitrun's text report of `kitrun kit/ --runs 2` on the example kit."""
        return self.once("two-runs", lambda: self.kitrun(self.example_kit("tried"), ["--runs", "2"]))

    def run_logs(self):
        """The lines each of those two runs added to the run log, as kitrun's report shows them
        (indented by four blanks under "  Log")."""
        logs, current = [], None
        for line in self.two_runs().split("\n"):
            if line == "  Log":
                current = []
                logs.append(current)
            elif current is not None and line.startswith("    "):
                current.append(line[4:])
            else:
                current = None
        return ["\n".join(lines) for lines in logs]

    def broken_seal(self):
        """kitrun's JSON report of the sealed example kit after one byte of its INI changed."""
        def make():
            sealed, _ = self.sealed_kit()
            folder = os.path.join(self.folder, "altered")
            shutil.copytree(sealed, folder)
            with open(os.path.join(folder, "kit", "SETUP.INI"), "ab") as ini:
                ini.write(b";")
            return json.loads(self.kitrun(folder, ["--press", "OK", "--format", "json"]))
        return self.once("broken", make)


# Masks: (what differs from run to run, a pattern whose group "v" is it). A masked field is
# compared as the words "<what>"; the documents show the value of the run that wrote them.
RUN_DATE = ("the run date in the banner",
            r"\. Run date : (?P<v>\d\d-[A-Z][a-z][a-z]-\d\d \d\d:\d\d:\d\d)$")
RUN_SECONDS = ("each run's time", r"^Run \d+ of \d+ \((?P<v>\d+\.\d) s\)$")
KIT_PATH = ("the kit's path", r"^kitrun \S+: SETUP\.EXE in (?P<v>/\S+) as ")
# Whether the prefix was copied from kitrun's cache or made first depends on that cache.
PREFIX_SOURCE = ("where the prefix came from and its time", r"^Prefix: (?P<v>.+)$")
# The agent thread writes its last two lines on its own: they come before "Main exit", after
# it, or between it and its empty line.
AGENT_CLOSING = ("where the agent thread's last two lines fall", None)


def masked(text, masks):
    for what, pattern in masks:
        if pattern is None:
            # The agent thread's closing lines are counted, not placed; the empty lines after
            # "Main exit" go too, since those lines may come before or after it.
            lines = text.split("\n")
            kept = []
            for line in lines:
                if line.strip() in loglines_agent_closing():
                    continue
                if not line.strip() and kept and kept[-1].strip() == loglines.MAIN_EXIT.text:
                    continue
                kept.append(line)
            closing = sum(1 for line in lines if line.strip() in loglines_agent_closing())
            text = "\n".join(kept) + "\n<%s: %d lines>" % (what, closing)
        else:
            text = re.sub(pattern, lambda match, what=what: "%s<%s>%s" % (
                match.string[match.start():match.start("v")], what,
                match.string[match.end("v"):match.end()]), text, flags=re.M)
    return text


def loglines_agent_closing():
    return (loglines.UNREGISTERING_CLASS.text, loglines.AGENT_THREAD_RETURNING.text)


def block_ini(tools):
    return fenced("ini", read_text(os.path.join(EXAMPLE_KIT, "SETUP.INI")))


def block_autorun(tools):
    return fenced("ini", read_text(os.path.join(EXAMPLE_KIT, "autorun.inf")))


def block_kitcheck_report(tools):
    arguments = ["--date", REPORT_DATE, "examples/kit"]
    return fenced("text", "$ kitcheck %s\n%s" % (" ".join(arguments), tools.kitcheck(arguments, ROOT)))


# A kit with faults: an INI file and a lookup file, each with what the report shows.
FAULTY_KIT = {
    "SETUP.INI": b"[Windows NT - Privileged]\r\n"
                 b"Command=\"C:\\Program Files\\Tool\\setup.exe /q\"\r\n"
                 b"CheckPath=$PROGFILES$\\Tool\\tool.exe\r\n"
                 b"\r\n"
                 b"[Windows NT - Non-Privileged]\r\n"
                 b"MessageText=Please ask an administrator to install Tool.\r\n"
                 b"Visible=Show\r\n",
    "RuzIreDE.LKP": b"; RuzIreDE.LKP: German texts of the launch utility\r\n"
                    b"46BDA767 ; 0 \"5.00 FT2\" \"5.00 FT2 (deutsche Ausgabe)\"\r\n",
}


def block_faulty_kit(tools):
    def make():
        folder = os.path.join(tools.folder, "faulty")
        os.makedirs(os.path.join(folder, "kit"))
        for name, data in FAULTY_KIT.items():
            with open(os.path.join(folder, "kit", name), "wb") as out:
                out.write(data)
        return tools.kitcheck(["--date", REPORT_DATE, "kit/"], folder, statuses=(1,))
    report = tools.once("faulty", make)
    findings = report.split("\n\n")[0]  # the findings and the count, before the explanation
    ini = FAULTY_KIT["SETUP.INI"].decode("latin-1").replace("\r\n", "\n")
    lookup = FAULTY_KIT["RuzIreDE.LKP"].decode("latin-1").replace("\r\n", "\n")
    return "\n\n".join([
        "`kit/SETUP.INI`:", fenced("ini", ini), "`kit/RuzIreDE.LKP`:", fenced("text", lookup),
        fenced("text", "$ kitcheck --date %s kit/\n%s\n..." % (REPORT_DATE, findings))])


def block_seal_report(tools):
    _, report = tools.sealed_kit()
    seal = report[report.index("\nSeal\n") + 1:]
    return fenced("text", "$ kitcheck --seal kit/\n...\n" + seal)


def block_kitrun_report(tools):
    return fenced("text", "$ kitrun kit/ --runs 2\n" + tools.two_runs())


def block_run_log(tools):
    return fenced("text", "\n".join(tools.run_logs()))


def block_banner(tools):
    first = tools.run_logs()[0].split("\n")
    end = next(i for i, line in enumerate(first) if loglines.COMMAND_LINE.match(line))
    return fenced("text", "\n".join(first[:end + 1]))


def block_second_run(tools):
    second = tools.run_logs()[1].split("\n")
    found = [line for line in second
             if loglines.starts_as(line, loglines.CHECK_PATH_FOUND, loglines.PACKAGE_INSTALLED)]
    return fenced("text", "\n".join(found))


def block_broken_seal_log(tools):
    report = tools.broken_seal()
    log = report["runs"][0]["log"].split("\n")
    start = next(i for i, line in enumerate(log) if loglines.KIT_SEAL_BROKEN.match(line))
    kept = [line for line in log[start:] if line.strip() not in loglines_agent_closing()]
    return fenced("text", "\n".join(kept).rstrip("\n"))


def block_broken_seal_box(tools):
    boxes = tools.broken_seal()["runs"][0]["boxes"]
    if len(boxes) != 1:
        raise RuntimeError("a broken seal showed %d boxes" % len(boxes))
    return "Title: `%s`\n\n%s" % (boxes[0]["title"], fenced("text", boxes[0]["text"]))


def block_wine_versions(tools):
    from kitrun import harness
    lines = []
    for loader in (harness.WINE, harness.WINE64):
        version = subprocess.run([loader, "--version"], capture_output=True, text=True,
                                 timeout=60).stdout.strip()
        lines += ["$ %s --version" % loader, version]
    return fenced("text", "\n".join(lines))


class Example:
    def __init__(self, name, group, make, masks=()):
        self.name, self.group, self.make, self.masks = name, group, make, masks


EXAMPLES = [
    # The worked example's files, whole: nothing differs from run to run.
    Example("example-ini", "native", block_ini),
    Example("example-autorun", "native", block_autorun),
    # kitcheck's reports for a fixed date: nothing differs from run to run.
    Example("kitcheck-report", "native", block_kitcheck_report),
    Example("kitcheck-faults", "native", block_faulty_kit),
    # The seal report: sizes and hashes of the kit's files, which are fixed.
    Example("seal-report", "wine", block_seal_report),
    # Under Wine: the run dates, the run times, the kit's temporary path, the prefix's source
    # and time, and the place of the agent thread's closing lines differ.
    Example("kitrun-report", "wine", block_kitrun_report,
            [RUN_DATE, RUN_SECONDS, KIT_PATH, PREFIX_SOURCE, AGENT_CLOSING]),
    Example("run-log", "wine", block_run_log, [RUN_DATE, AGENT_CLOSING]),
    Example("run-log-banner", "wine", block_banner, [RUN_DATE]),
    Example("second-run", "wine", block_second_run),
    Example("broken-seal-log", "wine", block_broken_seal_log),
    Example("broken-seal-box", "wine", block_broken_seal_box),
    # The Wine the tests run on: differs from machine to machine, not from run to run.
    Example("wine-versions", "wine", block_wine_versions),
]


def blocks_of(text):
    """[(name, first line index, end line index)] of the example blocks of a document."""
    lines = text.split("\n")
    found = []
    for index, line in enumerate(lines):
        match = BEGIN.match(line)
        if match:
            end = next((i for i in range(index + 1, len(lines)) if lines[i] == END), None)
            if end is None:
                raise RuntimeError("example %s has no end line" % match.group(1))
            found.append((match.group(1), index, end))
    return found


def quoted_log_lines(name, text):
    """(line number, quote) of each text of the document that starts as a log line does (with
    the line's whole fixed start, or with at least 16 of its characters): a text in backticks,
    or a line of a fenced block that starts in its first column."""
    kinds = [value for value in vars(loglines).values() if isinstance(value, loglines.Line)]
    fenced_block = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            fenced_block = not fenced_block
            continue
        quotes = [line] if fenced_block else re.findall(r"`([^`]+)`", line)
        for quote in quotes:
            if any(quote.startswith(kind.prefix) and len(kind.prefix) >= 8 or
                   common_start(quote, kind.prefix) >= 16 for kind in kinds):
                yield number, quote, kinds


def common_start(one, other):
    """The number of characters two texts start with alike."""
    count = 0
    while count < min(len(one), len(other)) and one[count] == other[count]:
        count += 1
    return count


def is_log_line(quote, kinds):
    """Whether the quote is a log line, its values written as they are or as the guide writes
    them ("<n>", "i", "..."), the start of one followed by "...", or the fixed text a line
    starts with ("Command line : "). Only fixed texts count."""
    if any(quote == kind.prefix for kind in kinds):
        return True
    shortened = quote.endswith("...") and not quote.endswith("Waiting...")
    text = quote[:-3].rstrip() if shortened else quote
    for kind in kinds:
        fields = ["(.*?)"] * len(kind.fields)
        if not shortened:
            pattern = "".join(re.escape(part) + (fields[i] if i < len(fields) else "")
                              for i, part in enumerate(kind.parts))
            if re.fullmatch(pattern, text):
                return True
            continue
        for i, part in enumerate(kind.parts):
            head = "".join(re.escape(p) + fields[j] for j, p in enumerate(kind.parts[:i]))
            for cut in range(len(part) + 1):
                if re.fullmatch(head + re.escape(part[:cut]), text):
                    return True
    return False


def check_quotes(faults):
    for name in documents():
        text = read_text(os.path.join(ROOT, name))
        for number, quote, kinds in quoted_log_lines(name, text):
            if not is_log_line(quote, kinds):
                faults.append("%s:%d: '%s' starts as a run-log line but is none of SETUP.EXE's "
                              "lines (kitrun/kitrun/loglines.py)" % (name, number, quote))


def main():
    parser = argparse.ArgumentParser(description="Makes the guide's examples with the tools.")
    action = parser.add_mutually_exclusive_group(required=True)
    action.add_argument("--check", action="store_true")
    action.add_argument("--write", action="store_true")
    parser.add_argument("--only", choices=("native", "wine"))
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "windows"))
    parser.add_argument("--kitcheck", default=os.path.join(ROOT, "build", "native", "kitcheck",
                                                           "kitcheck"))
    options = parser.parse_args()
    examples = {example.name: example for example in EXAMPLES
                if not options.only or example.group == options.only}
    faults, written, seen, stale = [], [], set(), False
    tools = Tools(options)
    try:
        for name in documents():
            path = os.path.join(ROOT, name)
            text = read_text(path)
            lines = text.split("\n")
            for example_name, begin, end in reversed(blocks_of(text)):
                seen.add(example_name)
                if example_name not in {example.name for example in EXAMPLES}:
                    faults.append("%s:%d: no example is named %s" % (name, begin + 1, example_name))
                    continue
                example = examples.get(example_name)
                if example is None:
                    continue
                made = example.make(tools)
                shown = "\n".join(lines[begin + 1:end])
                if masked(shown, example.masks) == masked(made, example.masks):
                    continue
                if options.write:
                    lines[begin + 1:end] = made.split("\n")
                    written.append("%s: %s" % (name, example_name))
                    continue
                diff = "\n".join(difflib.unified_diff(
                    masked(shown, example.masks).split("\n"), masked(made, example.masks).split("\n"),
                    "%s (example %s)" % (name, example_name), "as the tools make it now",
                    lineterm=""))
                stale = True
                faults.append("%s:%d: example %s is not what the tools make now%s:\n%s" % (
                    name, begin + 1, example_name,
                    " (masked: %s)" % ", ".join(what for what, _ in example.masks)
                    if example.masks else "", diff))
            if options.write and "\n".join(lines) != text:
                with open(path, "w", encoding="utf-8") as out:
                    out.write("\n".join(lines))
        for example in examples.values():
            if example.name not in seen:
                faults.append("example %s stands in no document" % example.name)
        if options.check and options.only != "wine":
            check_quotes(faults)
    finally:
        tools.close()
    for line in written:
        print("examples: rewrote " + line)
    for fault in faults:
        print("FAIL: " + fault)
    if stale:
        print("examples: rewrite the generated blocks with: python3 scripts/examples.py --write")
    print("examples: %d checked, %d faults" % (len(examples), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
