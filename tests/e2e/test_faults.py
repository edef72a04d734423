"""Fault matrix: INI files, lookup files, environments and kit folders that the kit's author or
the machine got wrong. Whatever the input, the utility must exit with 0, write the lines its
design gives for that input, keep its log, and launch the kit's command or nothing - never
anything else. The test child records every launch, so "nothing launched" is checked by the
absence of its record.

Cases that exist elsewhere are not repeated here: a log folder in the log's place
(test_entry.py), an environment expansion of 3000 and of 40000 characters in the command
(test_launch.py), a child past one wait cycle, a child ending with 259 after a pause, the session ends during the
wait, and the run without a display (test_launch.py)."""

import os
import random
import subprocess

import harness
from kitrun import loglines

NT = harness.NT
section = harness.section
VALUE_LIMIT = 1023  # characters of one INI value the utility reads; the rest is cut
NOTHING_TO_DO = loglines.NO_COMMAND(NT)


def fresh(kit, *names):
    """Removes what an earlier case of the same test left in the kit."""
    for name in (kit.base_name + ".TXT", kit.base_name + ".INI", "child.txt") + names:
        path = kit.path(name)
        if os.path.isdir(path):
            os.rmdir(path)
        elif os.path.exists(path):
            os.remove(path)


def random_bytes(seed, count, leave_out=b""):
    generator = random.Random(seed)
    data = bytes(generator.getrandbits(8) for _ in range(count))
    return bytes(b for b in data if b not in leave_out)


def assert_completed(result, case=None):
    """Exit code 0, a whole banner, and the closing line: the run neither crashed nor lost its
    log on the way."""
    assert result.returncode == 0, (case, result.returncode, result.output)
    assert result.log.startswith("\n**********************\nWin32 Launch Utility\n"), \
        (case, result.log)
    # The empty line after "Main exit" is an insertion of its own, so the agent thread's
    # closing lines may come between the two.
    assert loglines.MAIN_EXIT.text in result.lines(), (case, result.log)


# The line after a child that ended with 0.
EXIT_0 = loglines.COMMAND_EXIT_CODE(0)


def script_lines(result):
    """The script's own lines, from the category on, without the agent window's and without
    "Waiting..." (whether a child is still running at the first poll is a matter of timing)."""
    lines = result.lines()
    start = lines.index(loglines.OPERATING_SYSTEM(NT))
    agent = (loglines.AGENT_MESSAGE, loglines.AGENT_LOOP_MESSAGE, loglines.WM_CLOSE, loglines.WM_DESTROY,
              loglines.UNREGISTERING_CLASS, loglines.AGENT_THREAD_RETURNING, loglines.AGENT_LOOP_STARTED,
              loglines.WAITING)
    return [line for line in lines[start + 1:] if line and not loglines.starts_as(line, *agent)]


# ----- INI files

def test_ini_files_that_hold_no_script(kit):
    # Random bytes (NUL bytes, line breaks and brackets among them) and an empty file: the
    # section of the category is not in them, so every key has its default.
    cases = [
        ("binary garbage", random_bytes(1, 8192)),
        ("garbage without line breaks", random_bytes(2, 8192, leave_out=b"\r\n")),
        ("empty file", b""),
        ("only a section line", b"[Windows NT - Privileged"),
    ]
    for name, data in cases:
        fresh(kit)
        kit.write_ini(data)
        result = kit.run("/D")
        assert_completed(result, name)
        loglines.same_lines(script_lines(result), [NOTHING_TO_DO, loglines.MAIN_EXIT.text],
                            (name, result.log))
        assert kit.child_record() is None, name


def test_garbage_before_a_valid_section_is_skipped(kit):
    # Lines of garbage, NUL bytes among them, before the section do not hide it. (No '[' in
    # them, so that no garbage line opens a section of its own.)
    garbage = random_bytes(3, 4096, leave_out=b"[")
    assert b"\x00" in garbage
    kit.write_ini(garbage + b"\r\n" + section(NT, Command=kit.child_command()).encode("latin-1")
                  .replace(b"\n", b"\r\n"))
    result = kit.run("/D")
    assert_completed(result)
    assert loglines.block(loglines.LAUNCHING(kit.child_command())) in result.log, result.log
    assert kit.child_record() is not None


def test_values_of_2000_characters_are_cut_to_1023(kit):
    # The command's first 1023 characters still run the child, which receives exactly those.
    command = kit.child_command() + " pad="
    command += "p" * (2000 - len(command))
    title = "T" * 2000
    kit.write_ini("[Control]\nEnableDebug=Yes%s\n" % ("s" * 1997) + section(
        NT, Command=command, MessageTitle=title))
    result = kit.run("")  # debugging from the cut EnableDebug value alone
    assert_completed(result)
    cut = command[:VALUE_LIMIT]
    loglines.same_lines(script_lines(result)[:5], [
        loglines.COMMAND(cut),
        loglines.MESSAGE_TITLE(title[:VALUE_LIMIT]),
        loglines.MESSAGE_TEXT(""),
        loglines.PACKAGE_NOT_INSTALLED.text,
        loglines.DISK_SPACE_COMPLETED.text,
    ], result.log)
    assert loglines.block(loglines.LAUNCHING(cut)) in result.log
    record = kit.child_record()
    assert record is not None, result.log
    assert record["cmdline"] == cut


def test_a_cut_command_that_names_no_program_fails_to_launch(kit):
    # The program's name is whole within the first 1023 characters and names no file, so the
    # failure is the plain "file not found" of the system, with nothing started.
    command = "MISSING.EXE " + "a" * 1988
    kit.write_ini(section(NT, Command=command))
    result = kit.run("/D")
    assert_completed(result)
    cut = command[:VALUE_LIMIT]
    loglines.same_lines(script_lines(result), [
        loglines.COMMAND(cut),
        loglines.MESSAGE_TITLE(""),
        loglines.MESSAGE_TEXT(""),
        loglines.PACKAGE_NOT_INSTALLED.text,
        loglines.DISK_SPACE_COMPLETED.text,
        loglines.LAUNCHING(cut),
        loglines.LAUNCH_FAILED(2),
        loglines.MAIN_EXIT.text,
    ], result.log)
    assert kit.child_record() is None


def expected_entries(value):
    """The entries of a check list value as the utility sees it: cut at 1023 characters, then
    split at commas (none of these entries has blanks or a semicolon)."""
    return [entry for entry in value[:VALUE_LIMIT].split(",") if entry]


def test_check_lists_of_5000_entries(kit):
    # A value cannot hold 5000 entries: the INI reader hands over 1023 characters, and a line
    # feed - the other separator - cannot stand inside an INI value. So the entries that fit
    # are checked, the one the cut goes through is checked as cut, and the rest are never seen.
    kit.write("present.txt", b"1")
    present = kit.windows_path("present.txt")

    # CheckPath: missing files; the last entry exists and would stop the launch if it were read.
    paths = ",".join(["m%d" % i for i in range(4999)] + [present])
    entries = expected_entries(paths)
    assert len(entries) == 227 and entries[-1] == "m22"  # "m226", cut after two digits
    kit.write_ini(section(NT, Command=kit.child_command(), CheckPath=paths))
    result = kit.run("/D")
    assert_completed(result)
    assert script_lines(result)[3:] == (
        [loglines.CHECK_PATH_FAILED(i, entry, -1) for i, entry in enumerate(entries)]
        + [loglines.PACKAGE_NOT_INSTALLED.text, loglines.DISK_SPACE_COMPLETED.text,
           loglines.LAUNCHING(kit.child_command()), EXIT_0, loglines.MAIN_EXIT.text]), \
        result.log[-3000:]
    assert kit.child_record() is not None

    # FreeSpace: 5000 drive checks that need nothing; 85 fit whole, and the cut leaves "\DR",
    # which is no drive entry but a path that does not exist - so the space check fails there.
    fresh(kit)
    drives = ",".join(["\\DRIVE_C:;0"] * 5000)
    entries = expected_entries(drives)
    assert entries[-1] == "\\DR" and len(entries) == 86
    kit.write_ini(section(NT, Command=kit.child_command(), FreeSpace=drives))
    result = kit.run("/D")
    assert_completed(result)
    assert script_lines(result)[3:] == (
        [loglines.PACKAGE_NOT_INSTALLED.text]
        + [loglines.DISK_SPACE_OK(i, "C:", 0) for i in range(85)]
        + [loglines.DISK_SPACE_FAILED(85, "\\DR", -1),
           loglines.INSUFFICIENT_SPACE.text, loglines.MAIN_EXIT.text]), \
        result.log[-3000:]
    assert kit.child_record() is None


# ----- lookup files

TRANSLATION = b'0 0 "5.00 FT2" "5,00 FT2 (Deutsch)"\r\n'


def test_a_broken_german_lookup_file_leaves_the_version_untranslated(kit):
    # RuzIreDE.LKP shipped alone selects German whatever the locale. A readable file proves
    # it (the control case translates the banner); every broken form leaves the version text
    # as the program passes it, and the run goes on to its launch.
    ctrl_z = b"\x1a"  # ends a text-mode file: garbage after it would never be read
    cases = [
        ("valid control", TRANSLATION, "5,00 FT2 (Deutsch)"),
        ("random bytes", random_bytes(7, 65536), "5.00 FT2"),
        ("a valid record, then random bytes", TRANSLATION + random_bytes(8, 4096, ctrl_z),
         "5.00 FT2"),  # taken whole or not at all
        ("an unclosed text to the end", b'0 0 "5.00 FT2" "' + b"x" * 100000, "5.00 FT2"),
        ("empty file", b"", "5.00 FT2"),
        # Every record has the same key; the first wins. Loading must not step over the equal
        # keys one by one (that took over a minute here).
        ("one text repeated 100000 times", b"".join(
            b'%d 0 "5.00 FT2" "5,00 FT2 (%d)"\n' % (i, i) for i in range(1, 100001)),
         "5,00 FT2 (1)"),
        ("a folder of that name", None, "5.00 FT2"),
    ]
    for name, data, version in cases:
        fresh(kit, "RuzIreDE.LKP")
        kit.write_ini(section(NT, Command=kit.child_command()))
        if data is None:
            os.mkdir(kit.path("RuzIreDE.LKP"))
        else:
            kit.write("RuzIreDE.LKP", data)
        result = kit.run("/D")
        assert_completed(result, name)
        assert loglines.BANNER_VERSION(version, "") in result.log, (name, result.log)
        assert kit.child_record() is not None, (name, result.log)


# ----- expansions longer than the 1000-byte check buffer

def test_drive_checks_whose_expansion_exceeds_1000_bytes_fail(kit):
    # Only the drive letter of a drive entry counts, so a cut expansion would still name
    # drive C: and pass; the whole one needs more than 1000 bytes and must fail instead.
    # (length of the expansion, where the entry stands, expected script lines)
    def value(length):
        return "C:" + "x" * (length - 2)
    cases = [
        (999, "FreeSpace", [loglines.PACKAGE_NOT_INSTALLED.text,
                            loglines.DISK_SPACE_OK(0, "%FAULTS_DRIVE%", 1),
                            loglines.DISK_SPACE_COMPLETED.text], True),
        (1000, "FreeSpace", [loglines.PACKAGE_NOT_INSTALLED.text,
                             loglines.DISK_SPACE_FAILED(0, "%FAULTS_DRIVE%", 1),
                             loglines.INSUFFICIENT_SPACE.text], False),
        (30000, "FreeSpace", [loglines.PACKAGE_NOT_INSTALLED.text,
                              loglines.DISK_SPACE_FAILED(0, "%FAULTS_DRIVE%", 1),
                              loglines.INSUFFICIENT_SPACE.text], False),
        (999, "CheckPath", [loglines.CHECK_PATH_FOUND(0, "%FAULTS_DRIVE%", 1),
                            loglines.PACKAGE_INSTALLED.text], False),
        (1000, "CheckPath", [loglines.CHECK_PATH_FAILED(0, "%FAULTS_DRIVE%", 1),
                             loglines.PACKAGE_NOT_INSTALLED.text,
                             loglines.DISK_SPACE_COMPLETED.text], True),
    ]
    for length, key, expected, launch in cases:
        fresh(kit)
        kit.write_ini(section(NT, Command=kit.child_command(), **{key: "\\DRIVE_%FAULTS_DRIVE%;1"}))
        result = kit.run("/D", env={"FAULTS_DRIVE": value(length)})
        assert_completed(result, (length, key))
        lines = script_lines(result)[3:]
        if launch:
            expected = expected + [loglines.LAUNCHING(kit.child_command()), EXIT_0]
        assert lines == expected + [loglines.MAIN_EXIT.text], (length, key, result.log)
        assert (kit.child_record() is not None) == launch, (length, key)


def test_path_check_whose_macros_expand_past_1000_bytes(kit):
    # Each $INSDIRLONG$ becomes the kit's long folder name, so 60 of them need far more than
    # 1000 bytes; the entry is not found (and not tested cut), and the launch goes ahead.
    entry = "$INSDIRLONG$\\" * 60 + "tool.exe"
    assert len(entry) < VALUE_LIMIT
    kit.write_ini(section(NT, Command=kit.child_command(), CheckPath=entry))
    result = kit.run("/D")
    assert_completed(result)
    loglines.same_lines(script_lines(result)[3:], [
        loglines.CHECK_PATH_FAILED(0, entry, -1),
        loglines.PACKAGE_NOT_INSTALLED.text,
        loglines.DISK_SPACE_COMPLETED.text,
        loglines.LAUNCHING(kit.child_command()),
        EXIT_0,
        loglines.MAIN_EXIT.text,
    ], result.log)
    assert kit.child_record() is not None


# ----- children

def test_children_that_exit_at_once(kit):
    # Whatever a child ends with - 0, an error, STILL_ACTIVE (259), an access violation's
    # status - the wait ends with it and the utility exits with 0.
    for code in (0, 1, 259, 0xC0000005):
        fresh(kit)
        command = kit.child_command(exit_code=code)
        kit.write_ini(section(NT, Command=command))
        result = kit.run("/D")
        assert_completed(result, code)
        loglines.same_lines(script_lines(result)[-3:], [loglines.LAUNCHING(command),
                                             loglines.COMMAND_EXIT_CODE(code),
                                             loglines.MAIN_EXIT.text], (code, result.log))
        # Wine differs from Windows here: a process start under Wine takes longer than the
        # first 100 ms poll, so one "Waiting..." line is written where Windows writes none.
        assert result.log.count(loglines.WAITING.text) <= 1, (code, result.log)
        assert kit.child_record().get("ended") == "1", code


@harness.exclusive  # the session helper finds the agent window by its class, shared by all runs
def test_a_session_end_before_the_launch_still_starts_the_child_but_does_not_wait(kit):
    # The session end arrives while the message box is up; once the box is closed the child
    # is started, and the raised stop flag ends the wait after the first poll.
    command = kit.child_command(sleep_ms=30000)
    kit.write_ini(section(NT, Command=command, MessageTitle="Faults box", MessageText="Wait"))
    process = kit.start("/D")
    try:
        kit.run_program("SESSIONMSG.EXE", "RIRUVORA", "session.txt", "0", "30000", timeout=90)
        assert kit.read("child.txt") is None, "launched before the box was closed"
        kit.run_program("CLOSEBOX.EXE", "Faults box", "closebox.txt", "30000", timeout=90)
        assert process.wait(timeout=60) == 0
    finally:
        if process.poll() is None:
            process.kill()
    assert kit.read("session.txt").decode("latin-1").split() == ["sent=1", "query=1", "end=0"]
    assert kit.read("closebox.txt") is not None
    log = kit.read(kit.base_name + ".TXT").decode("latin-1").replace("\r\n", "\n")
    assert log.index(loglines.block(loglines.REBOOT_REQUEST.text, loglines.END_SESSION_CANCEL.text)) \
        < log.index(loglines.block(loglines.LAUNCHING(command), loglines.WAITING.text)) \
        < log.index(loglines.block(loglines.MAIN_EXIT.text)), log
    assert log.count(loglines.WAITING.text) == 1
    # The utility may end before the child it gave up on has written its record.
    assert kit.wait_for_file("child.txt"), "the child did not start"
    record = kit.child_record()
    assert "ended" not in record, record  # started, not waited for


# ----- the kit folder

def test_a_kit_folder_with_blanks_and_accented_letters(kit):
    # Wine hands the host's UTF-8 name to the program in the ANSI code page (1252 here), so
    # the name uses letters of that code page: a letter outside it reaches an ANSI program as
    # '?', and no path built from that name can be opened - on Windows just the same.
    folder = os.path.join(kit.path(), "Kit \u00dcn\u00efc\u00f8d\u00e9 1")
    os.makedirs(folder)
    accented = harness.Kit(kit.environment, folder)
    accented.write_ini(section(NT, Command=accented.child_command()))
    result = accented.run("/D")
    assert_completed(result)
    assert loglines.block(loglines.LAUNCHING(accented.child_command())) in result.log
    record = accented.child_record()
    assert record is not None, result.log
    # The record is written in code page 1252, which agrees with Latin-1 for these letters.
    assert record["cwdlong"].rstrip("\\") == accented.windows_path().rstrip("\\"), record
    assert record["cwd"] != record["cwdlong"]  # the short form, without blanks
    assert " " not in record["cwd"], record
