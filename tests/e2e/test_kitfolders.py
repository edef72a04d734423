"""Kits in awkward places: on read-only media, where the run log goes to the user's temporary
folder, and in folders whose names the ANSI code page cannot hold (Cyrillic and Greek under a
Western locale), where the 8.3 form of the folder names the kit."""

import os
import re
import subprocess

import harness
from kitrun import loglines

NT = harness.NT
section = harness.section

# Wine takes the ANSI code page from LC_ALL (LANG alone can be overridden): 1252 here.
WESTERN = {"LC_ALL": "en_US.UTF-8"}

RUN_START = re.compile(
    r"(?P<first>[^\n]*\n)?\n"
    + re.escape(loglines.block(loglines.BANNER_RULE.text, loglines.BANNER_TITLE.text))
    + re.escape(loglines.BANNER_VERSION.parts[0]) + r"(?P<version>[^)]*(\))?)"
    + re.escape(loglines.BANNER_VERSION.parts[1]) + r"\d\d-[A-Z][a-z][a-z]-\d\d \d\d:\d\d:\d\d\n"
    + re.escape(loglines.block(loglines.BANNER_COPYRIGHT.text)) + r"\n"
    + re.escape(loglines.COMMAND_LINE.prefix) + r"(?P<command>[^\n]*)\n")

# Lines of the agent window, whose place among the others depends on the agent thread.
AGENT_LINES = (loglines.AGENT_LOOP_STARTED.text, loglines.WM_CLOSE.text,
               loglines.WM_DESTROY.text) + harness.AGENT_CLOSING


def runs_of(text):
    """The log split into runs, each from its first line (a banner, or the line before it)."""
    starts = [m.start() for m in RUN_START.finditer(text)]
    return [text[a:b] for a, b in zip(starts, starts[1:] + [len(text)])]


def script_lines(run):
    """A run's lines after its banner and command line, without the agent window's lines and
    "Waiting..." (there when the child is still running at the first look)."""
    body = run[RUN_START.match(run).end():]
    return [line for line in body.split("\n")
            if line not in AGENT_LINES + (loglines.WAITING.text,)
            and not line.startswith(loglines.AGENT_MESSAGE.prefix)]


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("latin-1").replace("\r\n", "\n")
    except FileNotFoundError:
        return None


def test_a_kit_on_read_only_media_logs_to_the_temporary_folder(kit):
    # A name of its own, so that no other test's run shares the log in the temporary folder.
    os.rename(kit.path(kit.exe_name), kit.path("RDONLY.EXE"))
    kit.exe_name = "RDONLY.EXE"
    kit.write_ini(section(NT, Command=kit.child_command()))
    temp_log = os.path.join(kit.environment.temp_folder(), "RDONLY.TXT")
    if os.path.exists(temp_log):
        os.remove(temp_log)
    # The child's record goes to the writable folder behind the read-only view.
    record_here = {harness.RECORD_FOLDER: kit.windows_path()}
    writable = kit.folder
    try:
        with harness.read_only_view(writable) as view:
            kit.folder = view
            try:
                with open(os.path.join(view, "probe"), "w"):
                    raise AssertionError("the view can be written")
            except OSError:
                pass
            first = kit.run("/D", env=record_here)
            second = kit.run(wine_args=["/D", "second"], env=record_here)
            view_folder = kit.windows_path().rstrip("\\")
        assert not os.path.exists(view)  # unmounted and gone
        kit.folder = writable
        assert first.returncode == 0 and second.returncode == 0
        assert not os.path.exists(kit.log_path())
        assert kit.child_record() is not None  # the read-only kit still launched its command

        log = read_text(temp_log)
        assert log is not None, "no log in the temporary folder"
        runs = runs_of(log)
        loglines.same_lines([m.group("command") for m in map(RUN_START.match, runs)],
                            ["/D", "/D second"], log)
        launch = loglines.LAUNCHING(kit.child_command())
        for run in runs:
            start = RUN_START.match(run)
            assert start.group("first") == \
                loglines.block(loglines.LOG_OF_KIT_IN_TEMP(view_folder)), log
            loglines.same_lines(script_lines(run), [
                loglines.OPERATING_SYSTEM(NT),
                loglines.COMMAND(kit.child_command()), loglines.MESSAGE_TITLE(""), loglines.MESSAGE_TEXT(""),
                loglines.PACKAGE_NOT_INSTALLED.text, loglines.DISK_SPACE_COMPLETED.text,
                launch, loglines.COMMAND_EXIT_CODE(0), loglines.MAIN_EXIT.text, "", ""], run)

        # The same kit, writable: its log beside it, as ever, and nothing more in the
        # temporary folder.
        third = kit.run("/D")
        assert third.returncode == 0
        start = RUN_START.match(third.log)
        assert start and start.group("first") is None, third.log
        assert loglines.LOG_OF_KIT_IN_TEMP.prefix not in third.log
        assert read_text(temp_log) == log
    finally:
        kit.folder = writable
        if os.path.exists(temp_log):
            os.remove(temp_log)


def kit_in(kit, name):
    """A kit in a folder of the given name inside the test's folder, with a German lookup
    file, whose child writes its record into its current folder."""
    folder = os.path.join(kit.path(), name)
    os.makedirs(folder)
    inner = harness.Kit(kit.environment, folder)
    inner.write("RuzIreDE.LKP", '0 1 "5.00 FT2" "5.00 FT2 (deutsch)"\n')
    return inner


def run_with_checks(kit, check_path):
    kit.write_ini(section(NT, Command=kit.child_command(), CheckPath=check_path))
    if os.path.exists(kit.log_path()):
        os.remove(kit.log_path())
    # No record folder: the child writes child.txt where it was started.
    result = kit.run("/D", env=dict(WESTERN, **{harness.RECORD_FOLDER: ""}))
    assert result.returncode == 0
    return result


def test_kits_in_folders_the_code_page_cannot_name(kit):
    # The ASCII folder first: its logs are today's, and every other folder must give the same.
    folders = ["Kit", "\u041d\u0430\u0431\u043e\u0440",                      # Набор
               "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"]          # Ελληνικά
    steps = [
        # The child starts in the kit folder and writes child.txt there.
        ("$INSDIR$\\child.txt", [
            loglines.CHECK_PATH_FAILED(0, "$INSDIR$\\child.txt", -1),
            loglines.PACKAGE_NOT_INSTALLED.text, loglines.DISK_SPACE_COMPLETED.text,
            loglines.LAUNCHING("%s"), loglines.COMMAND_EXIT_CODE(0)]),
        ("$INSDIRLONG$\\NONE.TXT, $INSDIR$\\child.txt", [
            loglines.CHECK_PATH_FAILED(0, "$INSDIRLONG$\\NONE.TXT", -1),
            loglines.CHECK_PATH_FOUND(1, "$INSDIR$\\child.txt", -1),
            loglines.PACKAGE_INSTALLED.text]),
        ("$INSDIRLONG$\\child.txt", [
            loglines.CHECK_PATH_FOUND(0, "$INSDIRLONG$\\child.txt", -1),
            loglines.PACKAGE_INSTALLED.text]),
    ]
    for name in folders:
        inner = kit_in(kit, name)
        command = inner.child_command()
        for check_path, outcome in steps:
            result = run_with_checks(inner, check_path)
            # The log lies beside the kit, starts with its banner, and the version text comes
            # from the kit's German lookup file.
            runs = runs_of(result.log)
            assert len(runs) == 1, (name, result.log)
            start = RUN_START.match(runs[0])
            assert start.start() == 0 and start.group("first") is None, (name, result.log)
            assert start.group("version") == "5.00 FT2 (deutsch)", (name, result.log)
            assert start.group("command") == "/D"
            assert script_lines(runs[0]) == [
                loglines.OPERATING_SYSTEM(NT),
                loglines.COMMAND(command), loglines.MESSAGE_TITLE(""), loglines.MESSAGE_TEXT(""),
            ] + [line.replace("%s", command) for line in outcome] + [loglines.MAIN_EXIT.text, "", ""], \
                (name, check_path, result.log)
        record = inner.child_record()
        assert record is not None, name
        # The child ran in the kit folder, named in its 8.3 form where the long one has
        # letters of no code page of this machine.
        cwd = record["cwd"].rstrip("\\")
        assert "?" not in cwd and cwd.isascii(), (name, record)
        if not name.isascii():
            assert "~" in cwd.rsplit("\\", 1)[-1], (name, record)


def test_no_wide_function_is_imported(kit):
    # The Windows 95 family lacks some of kernel32's wide functions, and a program that imports
    # a missing one does not start there: the wide names are found at run time.
    exe = os.path.join(kit.environment.build_dir, "launch", "SETUP.EXE")
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], capture_output=True,
                          text=True, check=True).stdout
    functions = re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\w+)$", dump, re.MULTILINE)
    assert "WideCharToMultiByte" in functions, functions  # the table was read
    loglines.same_lines([name for name in functions if name.endswith("W")], [], functions)
