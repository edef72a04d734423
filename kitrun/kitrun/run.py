"""Runs a kit as one kind of machine: a copy of the kit in a private Wine prefix (a copy of a
cached pristine one), the utility started by kitrun's starter (RUNKIT.EXE) inside Wine, which
reads the exit codes there and records the message boxes; the run log, the boxes and the files
under Program Files are collected per run, and each run gets a verdict on what it launched."""

import dataclasses
import os
import shutil
import stat
import subprocess
import time
import typing

from . import VERSION, harness, loglines, png, prefixcache

# What each persona is under Wine: the Windows version set for the whole prefix (None: Wine's
# own NT version), whether the utility starts with the limited token, and what the report says.
PERSONAS = {
    "nt-admin": (None, False, "Wine's ordinary process: an administrator whose rights are "
                              "elevated, as after a UAC prompt"),
    "nt-limited": (None, True, "an administrator who has not elevated (the limited token linked "
                               "to Wine's elevated one). Under Wine a UAC restart gives a limited "
                               "run again, so this shows the Non-Privileged outcome, which a "
                               "standard user also gets"),
    "win95": ("win95", False, "Windows 95, set for the whole prefix"),
    "win98": ("win98", False, "Windows 98, set for the whole prefix"),
    "winme": ("winme", False, "Windows Me, set for the whole prefix (it reads the Windows 98 "
                              "section)"),
    "winxp": ("winxp", False, "Windows XP, set for the whole prefix, an administrator"),
}

# The personas whose Windows version is of the Windows 95 family: Wine answers as that version,
# but its Windows folder is still an NT one's.
WINDOWS_9X = ("win95", "win98", "winme")

# The exit codes of a launched program that count as success without --expect-exit: 0, and
# Windows Installer's "restart required" (3010) and "restart started" (1641).
DEFAULT_EXPECTED = (0, 3010, 1641)
# The word --expect-exit takes for a launch that fails.
LAUNCH_ERROR = "launch-error"

# The log's lines of a launch that failed.
LAUNCH_ERRORS = (loglines.LAUNCH_FAILED, loglines.LAUNCH_NO_MEMORY, loglines.LAUNCH_NOT_EXPANDED,
                 loglines.LAUNCH_TOO_LONG)
# The launch's system error codes for a program that is not there: the file, or its folder.
NOT_FOUND = (2, 3)
# Every Wine prefix's Windows folder, which %windir% and %SystemRoot% name.
WINDOWS_FOLDER = "C:\\windows\\"

PRESS = {None: "leave", "OK": "ok", "close": "close"}

# Programs Wine starts on its own in a prefix (its services and its desktop): not the kit's.
WINE_OWN = ("services.exe", "winedevice.exe", "plugplay.exe", "explorer.exe", "rpcss.exe",
            "svchost.exe", "conhost.exe", "tabtip.exe", "winemenubuilder.exe")


@dataclasses.dataclass
class Options:
    """What kitrun was asked: see kitrun.cli for the command line."""

    kit: str
    persona: str = "nt-admin"
    locale: typing.Optional[str] = None
    exe: str = "SETUP.EXE"
    runs: int = 1
    args: str = "/D"
    press: typing.Optional[str] = None
    screenshot: typing.Optional[str] = None
    timeout: int = 120
    build: typing.Optional[str] = None
    loader: typing.Optional[str] = None
    keep: bool = False
    expect_exit: typing.Tuple[int, ...] = DEFAULT_EXPECTED  # the launched program's codes
    expect_launch_error: bool = False  # a launch that fails is expected
    cache: bool = True  # start from a cached pristine prefix


class KitError(ValueError):
    """A kit that kitrun cannot copy and run."""


def parse_expected(text):
    """The codes and launch errors of an --expect-exit value ("0,2", "launch-error", "0x80070005"):
    (codes, launch error expected); ValueError for anything else."""
    codes, launch_error = [], False
    for item in text.split(","):
        item = item.strip()
        if item.lower() == LAUNCH_ERROR:
            launch_error = True
            continue
        try:
            code = int(item, 16) if item.lower().startswith("0x") else int(item, 10)
        except ValueError:
            raise ValueError("%r is neither an exit code nor %s" % (item, LAUNCH_ERROR)) from None
        if not 0 <= code <= 0xFFFFFFFF:
            raise ValueError("%s is not a 32-bit exit code" % item)
        codes.append(code)
    return tuple(codes), launch_error


def data_folder(build=None):
    """The folder of SETUP.EXE and RUNKIT.EXE: the build given, the source tree's 32-bit build
    when kitrun runs from a checkout, or the installed package's data folder."""
    if build:
        return os.path.abspath(build)
    here = os.path.dirname(os.path.abspath(__file__))
    checkout = os.path.join(here, "..", "..", "build", "windows")
    if os.path.exists(os.path.join(checkout, "kitrun", "RUNKIT.EXE")):
        return os.path.abspath(checkout)
    return os.environ.get("KITRUN_DATA", "/usr/share/kitrun")


def utility_of(folder):
    """The build's or the package's own SETUP.EXE."""
    for candidate in (os.path.join(folder, "launch", "SETUP.EXE"), os.path.join(folder, "SETUP.EXE")):
        if os.path.exists(candidate):
            return candidate
    return None


def find_case_insensitive(folder, name):
    for entry in os.listdir(folder):
        if entry.lower() == name.lower():
            return entry
    return None


def snapshot(root):
    """Every file under the prefix's Program Files folders: {Windows path: (size, mtime)}."""
    files = {}
    drive = os.path.join(root, "drive_c")
    for top in ("Program Files", "Program Files (x86)"):
        base = os.path.join(drive, top)
        for folder, _, names in os.walk(base):
            for name in names:
                path = os.path.join(folder, name)
                try:
                    status = os.lstat(path)
                except OSError:
                    continue
                windows = "C:\\" + os.path.relpath(path, drive).replace("/", "\\")
                files[windows] = (status.st_size, status.st_mtime_ns)
    return files


def parse_record(text):
    record = {"processes": [], "boxes": [], "crashes": [], "timeout": False, "exit": None,
              "error": None, "token": None, "elevation": None}
    # Split at line ends only: splitlines() would also split at bytes such as 0x85, which the
    # UTF-8 of a box's text may hold.
    for line in text.replace("\r\n", "\n").split("\n"):
        key, _, value = line.partition("=")
        if key == "process":
            pid, parent, code, image = value.split(";", 3)
            record["processes"].append({"pid": int(pid), "parent": int(parent),
                                        "exit_code": int(code), "image": image})
        elif key == "box":
            pid, title, text_, shot, action = value.split("\t")
            record["boxes"].append({"pid": int(pid), "title": utf8(unflat(title)),
                                    "text": utf8(unflat(text_)),
                                    "shot": None if shot == "-" else shot, "action": action})
        elif key == "crash":
            pid, code = value.split(";")
            record["crashes"].append({"pid": int(pid), "code": int(code)})
        elif key == "timeout":
            record["timeout"] = True
        elif key == "exit":
            record["exit"] = int(value)
        elif key == "error":
            record["error"] = value
        elif key == "token":
            record["token"] = value
        elif key == "elevation":
            record["elevation"] = value
    return record


def utf8(text):
    """A box's text, which the starter writes in UTF-8, from the record read as Latin-1."""
    return text.encode("latin-1").decode("utf-8", "replace")


def unflat(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "r": "\r", "n": "\n", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def first_value(log, line):
    """The first value of the log's first line of that kind, or None."""
    found = line.find(log)
    return found[0].group(1) if found else None


def program_of(command_line):
    """The program a command line names: its first token, quoted or not."""
    command_line = command_line.lstrip(" \t")
    if command_line.startswith('"'):
        return command_line[1:].split('"', 1)[0]
    return command_line.split(" ", 1)[0].split("\t", 1)[0]


def copy_kit(source, target):
    """Copies the kit folder with every link in it replaced by a copy of the file or folder it
    names, so that nothing a run writes in the copy reaches a file outside it. Refuses (KitError)
    a dangling link, a link to anything but a regular file or a folder, anything else that is
    neither (a pipe, a device), and a link to a folder that holds it (its copy would never
    end)."""
    holding = [os.path.realpath(source)]  # the folders being copied, outermost first

    def refuse(path, shown, why):
        if os.path.islink(path):
            raise KitError("%s in the kit is a link to %s, which %s" % (shown, os.readlink(path), why))
        raise KitError("%s in the kit %s" % (shown, why))

    def copy(folder, to, shown):
        os.makedirs(to)
        for name in sorted(os.listdir(folder)):
            path, place, named = os.path.join(folder, name), os.path.join(to, name), shown + name
            try:
                status = os.stat(path)  # what a link names
            except FileNotFoundError:
                refuse(path, named, "does not exist")
            except OSError as error:
                refuse(path, named, "cannot be followed (%s)" % error.strerror)
            if stat.S_ISDIR(status.st_mode):
                real = os.path.realpath(path)
                if any(os.path.commonpath([real, held]) == real for held in holding):
                    refuse(path, named, "holds it, so that its copy would never end")
                holding.append(real)
                copy(path, place, named + "/")
                holding.pop()
            elif stat.S_ISREG(status.st_mode):
                shutil.copy2(path, place)
            else:
                refuse(path, named, "is not a regular file or a folder")

    copy(source, target, "")


class KitRunner:
    """One kitrun invocation: one prefix and display, warm for all its runs."""

    def __init__(self, options):
        if options.persona not in PERSONAS:
            raise ValueError("unknown persona %s" % options.persona)
        self.options = options
        self.data = data_folder(options.build)
        self.runkit = None
        for folder in (os.path.join(self.data, "kitrun"), self.data):
            if os.path.exists(os.path.join(folder, "RUNKIT.EXE")):
                self.runkit = os.path.join(folder, "RUNKIT.EXE")
        if not self.runkit:
            raise FileNotFoundError("no RUNKIT.EXE in %s: build the windows preset first" % self.data)
        loader = options.loader
        if loader is None:
            loader = harness.WINE64 if harness.pe_machine(self.runkit) == "amd64" else harness.WINE
        self.environment = harness.WineEnvironment(self.data, keep=options.keep, loader=loader,
                                                   program_folders=[os.path.dirname(self.runkit)])

    def run(self):
        options = self.options
        version, limited, persona_note = PERSONAS[options.persona]
        report = {
            "kitrun": VERSION, "kit": os.path.abspath(options.kit), "utility": options.exe,
            "utility_supplied": False, "persona": options.persona, "persona_note": persona_note,
            "windows_version": version, "locale": options.locale, "arguments": options.args,
            "loader": self.environment.loader,
            "expected_exit_codes": list(options.expect_exit),
            "launch_error_expected": options.expect_launch_error,
            "prefix": None, "runs": [], "ok": True,
        }
        environment = self.environment
        try:
            # The kit is copied first: a kit that cannot be copied costs no prefix.
            kit = self._copy_kit(report)
            started = time.monotonic()
            environment.start_display()
            template, source = None, "new"
            if options.cache:
                template, source = self._pristine_prefix(version)
            environment.start(template)
            if not template:
                self._set_persona(environment, version)
            report["prefix"] = {"source": source, "seconds": round(time.monotonic() - started, 1)}
            env = {}
            if options.locale:
                env = {"LC_ALL": options.locale + ".UTF-8", "LANG": options.locale + ".UTF-8"}
            for number in range(1, options.runs + 1):
                report["runs"].append(self._run_once(kit, number, limited, env))
        finally:
            environment.stop()
        report["ok"] = all(not run["problems"] for run in report["runs"])
        return report

    @staticmethod
    def _set_persona(environment, version):
        """What a persona's prefix holds beyond Wine's own making of it: the Windows version for
        the whole prefix, and Wine's virtual desktop, on which Wine draws the title bars that the
        pictures of message boxes show."""
        keys = harness.WineEnvironment.virtual_desktop_keys()
        if version:
            keys.update(harness.WineEnvironment.windows_version_keys(version))
        environment.import_registry("persona", keys)

    def _pristine_prefix(self, version):
        """The cached pristine prefix of this persona, processor and Wine version, made first
        when the cache has none; answers (its path, "cache" or "made")."""
        environment = self.environment
        machine = harness.pe_machine(self.runkit)
        wine = prefixcache.wine_version(environment.loader, environment.env)
        made = []

        def make(path):
            # A prefix of its own, on the try's display, left with its wineserver ended.
            maker = harness.WineEnvironment(self.data, loader=environment.loader,
                                            arch=environment.env["WINEARCH"],
                                            root=os.path.dirname(path), display=environment.display)
            try:
                maker.start()
                self._set_persona(maker, version)
            finally:
                maker.stop_server()
            harness.forget_server_folder(maker.prefix)  # its server has ended
            # Only the prefix is kept: not the maker's empty kit and program folders, nor the
            # registry files it imported.
            for name in os.listdir(maker.root):
                entry = os.path.join(maker.root, name)
                if entry == maker.prefix:
                    continue
                if os.path.isdir(entry):
                    shutil.rmtree(entry)
                else:
                    os.remove(entry)
            made.append(path)

        key = prefixcache.key_of(self.options.persona, machine, wine)
        prefix = prefixcache.pristine_prefix(key, make, about={
            "persona": self.options.persona, "machine": machine, "wine": wine,
            "windows_version": version, "kitrun": VERSION})
        return prefix, "made" if made else "cache"

    def _copy_kit(self, report):
        options = self.options
        folder = os.path.join(self.environment.kits, os.path.basename(os.path.abspath(options.kit)) or "kit")
        copy_kit(options.kit, folder)
        kit = harness.Kit(self.environment, folder, utility=False)
        present = find_case_insensitive(folder, options.exe)
        if present:
            kit.exe_name = present
        else:
            utility = utility_of(self.data)
            if not utility:
                raise FileNotFoundError("the kit holds no %s and none was built" % options.exe)
            shutil.copy(utility, os.path.join(folder, options.exe))
            kit.exe_name = options.exe
            report["utility_supplied"] = True
        report["utility"] = kit.exe_name
        return kit

    def _run_once(self, kit, number, limited, env):
        options = self.options
        environment = self.environment
        shots = os.path.join(environment.root, "shots%d" % number)
        os.makedirs(shots)
        record_path = os.path.join(environment.root, "run%d.txt" % number)
        log_path = kit.path(kit.base_name + ".TXT")
        log_before = os.path.getsize(log_path) if os.path.exists(log_path) else 0
        files_before = snapshot(environment.prefix)

        command = [environment.loader, environment.program(os.path.basename(self.runkit)),
                   environment.windows_path(record_path), PRESS[options.press],
                   environment.windows_path(shots) if options.screenshot else "-",
                   str(int(options.timeout * 1000)), "1" if limited else "0",
                   kit.exe_name] + ([options.args] if options.args else [])
        started = time.monotonic()
        problems = []
        with open(os.path.join(environment.root, "wine%d.txt" % number), "wb") as output:
            process = subprocess.Popen(command, cwd=kit.folder, env=kit.run_environment(env),
                                       stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                process.wait(timeout=options.timeout + 60)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, 9)
                process.wait()
                problems.append("timeout: the starter did not end")
        seconds = time.monotonic() - started
        record = parse_record(open(record_path, encoding="latin-1").read()
                              if os.path.exists(record_path) else "")

        log = b""
        if os.path.exists(log_path):
            with open(log_path, "rb") as f:
                f.seek(log_before)
                log = f.read()
        log_text = log.decode("latin-1").replace("\r\n", "\n")

        files_after = snapshot(environment.prefix)
        created = sorted(p for p in files_after if p not in files_before)
        changed = sorted(p for p in files_after if p in files_before and files_after[p] != files_before[p])

        utility = next((p for p in record["processes"] if p["parent"] not in
                        {q["pid"] for q in record["processes"]}), None)

        def children_of(process):
            return [p for p in record["processes"] if process and p["parent"] == process["pid"]
                    and os.path.basename(p["image"].replace("\\", "/")).lower() not in WINE_OWN]

        # A utility that restarts itself with administrator rights starts its own image again;
        # what that run launches is the kit's program.
        current = utility
        while True:
            restart = next((p for p in children_of(current)
                            if p["image"].lower() == utility["image"].lower()), None)
            if restart is None:
                break
            current = restart
        children = children_of(current)
        launched = children[0] if children else None

        boxes = []
        for index, box in enumerate(record["boxes"], 1):
            picture = None
            if options.screenshot and box["shot"]:
                bmp = os.path.join(shots, "box%d.bmp" % index)
                if os.path.exists(bmp):
                    os.makedirs(options.screenshot, exist_ok=True)
                    picture = os.path.abspath(os.path.join(options.screenshot,
                                                           "run%d-box%d.png" % (number, index)))
                    png.bmp_to_png(bmp, picture)
            boxes.append({"title": box["title"], "text": box["text"], "screenshot": picture,
                          "action": {"ok": "pressed OK", "close": "closed",
                                     "leave": "left open (closed by kitrun to end the run)",
                                     "ok-missing": "no OK button: left open"}[box["action"]]})
            if box["action"] in ("leave", "ok-missing"):
                problems.append("a message box was left open: %r" % box["title"])

        if record["error"]:
            problems.append("the utility could not be started: " + record["error"])
        if record["timeout"]:
            problems.append("timeout: %s had not ended after %g s" % (kit.exe_name, options.timeout))
        for crash in record["crashes"]:
            problems.append("crash: process %d ended by exception 0x%08X" % (crash["pid"], crash["code"]))
        exit_code = record["exit"]
        if exit_code is not None and exit_code >= 0xC0000000 and not record["crashes"]:
            problems.append("crash: %s ended with 0x%08X" % (kit.exe_name, exit_code))
        if exit_code is None and not problems:
            problems.append("the starter recorded no exit code")

        launch_error = next(iter(loglines.lines_of(log_text, *LAUNCH_ERRORS)), None)
        command_line = first_value(log_text, loglines.LAUNCHING)
        crashed = launched is not None and launched["pid"] in {c["pid"] for c in record["crashes"]}
        verdict, failure, wine_cannot_show = self._verdict(launched, crashed, launch_error,
                                                           command_line)
        if failure:
            problems.append(verdict)

        return {
            "number": number,
            "seconds": round(seconds, 1),
            "token": record["token"],
            "elevation": record["elevation"],
            "utility_exit_code": exit_code,
            "command": first_value(log_text, loglines.COMMAND),
            "command_line": command_line,
            "launched": None if not launched else {"image": launched["image"],
                                                   "exit_code": launched["exit_code"]},
            "exit_code": launched["exit_code"] if launched and launched["exit_code"] >= 0 else None,
            "launch_error": launch_error,
            "verdict": verdict,
            "wine_cannot_show": wine_cannot_show,
            "boxes": boxes,
            "program_files": {"created": created, "changed": changed},
            "log": log_text,
            "problems": problems,
        }

    def _verdict(self, launched, crashed, launch_error, command_line):
        """What the run's launch came to: (the reason, whether the run fails for it, what Wine
        cannot show of it or None). A launched program must end with an expected code (0, 3010,
        1641 unless --expect-exit names others); a launch must not fail unless --expect-exit
        names launch-error, or unless it failed only because Wine cannot show the persona."""
        options = self.options
        expected = ", ".join(str(code) for code in options.expect_exit) or "none"
        if launch_error:
            failed = loglines.LAUNCH_FAILED.match(launch_error)
            program = program_of(command_line or "")
            if (PERSONAS[options.persona][0] in WINDOWS_9X and failed
                    and int(failed.group(1)) in NOT_FOUND
                    and program.lower().startswith(WINDOWS_FOLDER.lower())):
                return ("the launch failed: %s" % launch_error, False,
                        "%s is not there: Wine answers as %s, but its Windows folder is an NT "
                        "one's, whose programs lie elsewhere; only that Windows can show this "
                        "command run" % (program, options.persona))
            if options.expect_launch_error:
                return "the launch failed, as expected (%s): %s" % (LAUNCH_ERROR, launch_error), \
                    False, None
            return "the launch failed: %s" % launch_error, True, None
        if launched is None:
            return "nothing was launched", False, None
        code = launched["exit_code"]
        if code < 0:
            return ("the launched program was still running when the utility ended: its exit "
                    "code is not known"), False, None
        if crashed:
            # The crash is a problem of its own already.
            return "the launched program crashed, exit code %s" % loglines.exit_code_text(code), \
                False, None
        if code in options.expect_exit:
            return ("the launched program exited with %s, an expected code (%s)"
                    % (loglines.exit_code_text(code), expected)), False, None
        return ("the launched program exited with %s, not an expected code (%s)"
                % (loglines.exit_code_text(code), expected)), True, None
