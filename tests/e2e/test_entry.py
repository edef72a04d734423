"""The entry point: log naming, debug switches, the banner, the command line, exit code 0."""

import os
import re
import shutil

import harness
from kitrun import loglines

BANNER = re.compile(
    r"\n" + re.escape(loglines.block(loglines.BANNER_RULE.text, loglines.BANNER_TITLE.text))
    + re.escape(loglines.BANNER_VERSION.parts[0]) + r"(?P<version>[^)]*)"
    + re.escape(loglines.BANNER_VERSION.parts[1])
    + r"\d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d\d \d\d:\d\d:\d\d\n"
    r"[^\n]+\n\n" + re.escape(loglines.COMMAND_LINE.prefix) + r"(?P<command>[^\n]*)\n")


def test_debug_switch_writes_banner_and_command_line(kit):
    result = kit.run("/d")
    assert result.returncode == 0
    match = BANNER.match(result.log)
    assert match, result.log
    assert match.group("version") == "5.00 FT2"
    assert match.group("command") == "/d"
    # The run ends with "Main exit" and an empty line, the agent thread's closing lines aside.
    lines = result.lines()
    assert loglines.MAIN_EXIT.text in lines, result.log
    tail = [line for line in lines[lines.index(loglines.MAIN_EXIT.text):] if line not in harness.AGENT_CLOSING]
    loglines.same_lines(tail, [loglines.MAIN_EXIT.text, "", ""], result.log)
    # Text mode: every line end in the file is CR LF, none is a bare LF.
    assert b"\n" in result.log_bytes and b"\n" not in result.log_bytes.replace(b"\r\n", b"")


def test_switch_forms(kit):
    cases = [("/D", True), ("/DEBUG", True), ("/dx", True), ("-D", False), ("x/D", False),
             ("/X/D", False), ("", False)]
    for args, debug in cases:
        if os.path.exists(kit.log_path()):
            os.remove(kit.log_path())
        result = kit.run(args)
        assert result.returncode == 0, args
        assert os.path.exists(kit.log_path()) == debug, (args, result.log)


def test_enable_debug_in_ini_turns_logging_on(kit):
    for value, debug in [("yes", True), ("On", True), ("1", True), ("No", False), ("", False)]:
        if os.path.exists(kit.log_path()):
            os.remove(kit.log_path())
        kit.write_ini("[Control]\nEnableDebug=%s\n" % value)
        result = kit.run("")
        assert result.returncode == 0
        assert os.path.exists(kit.log_path()) == debug, (value, result.log)


def test_two_runs_append_to_one_log(kit):
    kit.run("/D")
    result = kit.run(wine_args=["/D", "second"])
    assert result.log.count(loglines.BANNER_TITLE.text) == 2
    assert result.log.index(loglines.block(loglines.COMMAND_LINE("/D"))) \
        < result.log.index(loglines.block(loglines.COMMAND_LINE("/D second")))


def test_base_name_with_dots_names_ini_and_log(kit):
    os.rename(kit.path("SETUP.EXE"), kit.path("SETUP.V2.EXE"))
    kit.exe_name = "SETUP.V2.EXE"
    kit.write_ini("[Control]\nEnableDebug=Yes\n")
    result = kit.run("")
    assert result.returncode == 0
    assert os.path.exists(kit.path("SETUP.V2.TXT"))
    assert not os.path.exists(kit.path("SETUP.TXT"))


def test_log_that_cannot_be_opened_still_exits_zero(kit):
    # The tests run as root, so a read-only folder would not stop the write; a folder in the
    # log file's place makes the open fail just the same.
    # A name of its own, so that no other test's run shares the log in the temporary folder.
    os.rename(kit.path(kit.exe_name), kit.path("NOLOGDIR.EXE"))
    kit.exe_name = "NOLOGDIR.EXE"
    os.mkdir(kit.log_path())
    kit.write_ini("[Windows NT - Privileged]\nCommand=%s\n" % kit.child_command())
    temp_log = os.path.join(kit.environment.temp_folder(), kit.base_name + ".TXT")
    try:
        result = kit.run("/D")
        assert result.returncode == 0
        assert os.path.isdir(kit.log_path())
        # The run goes on, its log in the user's temporary folder: the child is still launched.
        assert kit.child_record() is not None
        with open(temp_log, "rb") as log:
            first_line = loglines.LOG_OF_KIT_IN_TEMP(kit.windows_path().rstrip("\\"))
            assert log.read().startswith(("%s\r\n\r\n%s" % (first_line, loglines.BANNER_RULE.text))
                                         .encode("latin-1"))
    finally:
        if os.path.exists(temp_log):
            os.remove(temp_log)


def test_command_line_is_what_follows_the_program_name(kit):
    # The outer SETUP.EXE launches a copy of itself with each Command below written exactly as
    # its command line; the copy lies in a folder with a blank in its name and logs on its own
    # (EnableDebug), so its "Command line : " shows what it took for its arguments. A quoted
    # name keeps its blanks, the blanks after the name are skipped (bytes above 127 are not
    # blanks), and a quoted name runs on up to the next blank outside quotes. (No value both
    # begins and ends with a double quote: the INI reader would take those two away.)
    inner = kit.path("inner kit")
    os.makedirs(inner)
    shutil.copy(kit.path(kit.exe_name), os.path.join(inner, "SETUP.EXE"))
    with open(os.path.join(inner, "SETUP.INI"), "wb") as out:
        out.write(b"[Control]\r\nEnableDebug=Yes\r\n")
    program = kit.windows_path("inner kit/SETUP.EXE")
    inner_log = os.path.join(inner, "SETUP.TXT")
    cases = [
        ('"%s" "two words" /D' % program, '"two words" /D'),
        ('"%s"   /D \t tab  and  spaces' % program, '/D \t tab  and  spaces'),
        ('"%s" \xe9t\xe9 /D' % program, '\xe9t\xe9 /D'),
        ('"%s"/D glued' % program, 'glued'),
    ]
    for command, expected in cases:
        if os.path.exists(inner_log):
            os.remove(inner_log)
        kit.write_ini(harness.all_sections(Command=command))
        result = kit.run("/D")
        assert result.returncode == 0, command
        assert loglines.block(loglines.COMMAND(command)) in result.log, (command, result.log)
        with open(inner_log, "rb") as f:
            log = f.read().decode("latin-1").replace("\r\n", "\n")
        match = BANNER.match(log)
        assert match, (command, log)
        assert match.group("command") == expected, (command, log)
