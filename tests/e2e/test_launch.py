"""The launch path: the category and its section, the five outcomes of the script, the child's
show state, folder, command line and environment, the wait and its end, the agent window's
lines and the session end. Every run must exit with code 0."""

import os
import re
import subprocess

import harness
from kitrun import loglines

SECTIONS = harness.SECTIONS
NT = harness.NT
section = harness.section

AGENT_CLOSING = harness.AGENT_CLOSING


def launch_lines(result):
    return [line for line in result.lines()
            if loglines.starts_as(line, loglines.LAUNCHING, loglines.LAUNCH_FAILED,
                                  loglines.LAUNCH_NO_MEMORY, loglines.LAUNCH_NOT_EXPANDED,
                                  loglines.LAUNCH_TOO_LONG, loglines.WAITING)]


def test_each_version_names_its_section(kit):
    # Every category's section launches the child with a record of its own name, so the
    # record that appears tells which section was read.
    cases = [(None, NT), ("winxp", NT), ("win95", "Windows 95"), ("win98", "Windows 98"),
             ("winme", "Windows 98")]
    for version, category in cases:
        kit.set_version(version)
        records = {name: "rec-%d.txt" % i for i, name in enumerate(SECTIONS)}
        for record in records.values():
            if os.path.exists(kit.path(record)):
                os.remove(kit.path(record))
        kit.write_ini("".join(section(name, Command=kit.child_command(record=records[name]))
                              for name in SECTIONS))
        result = kit.run("/D")
        assert result.returncode == 0, version
        assert (loglines.block(loglines.OPERATING_SYSTEM(category))) in result.log, \
            (version, result.log)
        assert loglines.block(loglines.COMMAND(kit.child_command(record=records[category]))) in result.log
        seen = [name for name, record in records.items() if kit.child_record(record)]
        loglines.same_lines(seen, [category], (version, seen))


def test_nothing_to_do_without_command_or_message(kit):
    expected = loglines.block(loglines.NO_COMMAND(NT))
    cases = [
        ("missing INI file", None),
        ("missing section", section("Windows 98", Command=kit.child_command())),
        ("title only", section(NT, MessageTitle="Kit title")),
        ("empty values", section(NT, Command="", MessageText="", MessageTitle="T")),
    ]
    for name, ini in cases:
        for leftover in (kit.log_path(), kit.path(kit.base_name + ".INI")):
            if os.path.exists(leftover):
                os.remove(leftover)
        if ini is not None:
            kit.write_ini(ini)
        result = kit.run("/D")
        assert result.returncode == 0, name
        assert expected in result.log, (name, result.log)
        # The script ends there: no section lines, no checks, no launch.
        for absent in (loglines.COMMAND.prefix, loglines.MESSAGE_TITLE.prefix,
                       loglines.PACKAGE_INSTALLED.text, loglines.PACKAGE_NOT_INSTALLED.text,
                       loglines.DISK_SPACE_OK.prefix, loglines.DISK_SPACE_COMPLETED.text,
                       loglines.LAUNCHING.prefix):
            assert absent not in result.log, (name, absent)
        assert kit.child_record() is None, name


def test_visible_and_debugging_decide_the_show_value(kit):
    # (switch, Visible value or None when absent, show value the child must see)
    cases = [("", "No", 0), ("", "Yes", 1), ("", None, 1), ("", "", 1), ("", "off", 0),
             ("/D", "No", 1)]
    for args, visible, show in cases:
        keys = {"Command": kit.child_command()}
        if visible is not None:
            keys["Visible"] = visible
        kit.write_ini(section(NT, **keys))
        if os.path.exists(kit.path("child.txt")):
            os.remove(kit.path("child.txt"))
        result = kit.run(args)
        assert result.returncode == 0
        record = kit.child_record()
        assert record is not None, (args, visible)
        assert record["show"] == str(show), (args, visible, record)
        assert record["flags"] == "1", record  # STARTF_USESHOWWINDOW only


def test_the_section_is_logged_and_the_launch_follows_the_checks(kit):
    kit.write_ini(section(NT, Command=kit.child_command(), MessageTitle="", Visible="No"))
    result = kit.run("/D")
    assert result.returncode == 0
    start = result.log.index(loglines.OPERATING_SYSTEM.prefix)
    assert result.log[start:].startswith(loglines.block(
        loglines.OPERATING_SYSTEM(NT),
        loglines.COMMAND(kit.child_command()),
        loglines.MESSAGE_TITLE(""),
        loglines.MESSAGE_TEXT(""),
        loglines.PACKAGE_NOT_INSTALLED.text,
        loglines.DISK_SPACE_COMPLETED.text,
        loglines.LAUNCHING(kit.child_command()))), result.log


def run_elsewhere(kit, args, folder):
    """Runs the kit's executable by its full path with another current folder."""
    command = [kit.environment.loader, kit.windows_path(kit.exe_name), args]
    return subprocess.run(command, cwd=folder, env=kit.environment.env, timeout=60,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def test_child_starts_in_the_kit_folder_in_short_form(kit):
    # The kit lies under folders with long names, and the utility is started from elsewhere.
    kit.write_ini(section(NT, Command=kit.child_command()))
    elsewhere = kit.path("another working folder")
    os.makedirs(elsewhere)
    completed = run_elsewhere(kit, "/D", elsewhere)
    assert completed.returncode == 0
    record = kit.child_record()
    assert record is not None
    folder = record["cwd"].rstrip("\\")
    assert folder.lower() != kit.windows_path().lower()
    for part in folder.split("\\")[1:]:
        stem, _, extension = part.partition(".")
        assert len(stem) <= 8 and len(extension) <= 3 and " " not in part, (part, folder)
    assert record["cwdlong"].rstrip("\\").lower() == kit.windows_path().rstrip("\\").lower(), record


def test_environment_references_are_expanded_for_log_and_child(kit):
    command = kit.child_command(record="%LAUNCH_E2E_RECORD%", env=["LAUNCH_E2E_RECORD"]) \
        + " tag=%LAUNCH_E2E_TAG%!"
    kit.write_ini(section(NT, Command=command))
    result = kit.run("/D", env={"LAUNCH_E2E_RECORD": "expanded.txt", "LAUNCH_E2E_TAG": "v-42"})
    assert result.returncode == 0
    expanded = command.replace("%LAUNCH_E2E_RECORD%", "expanded.txt") \
        .replace("%LAUNCH_E2E_TAG%", "v-42")
    assert loglines.block(loglines.COMMAND(command)) in result.log  # as read
    assert loglines.block(loglines.LAUNCHING(expanded)) in result.log, result.log
    record = kit.child_record("expanded.txt")
    assert record is not None
    assert record["cmdline"] == expanded
    assert record["env:LAUNCH_E2E_RECORD"] == "expanded.txt"


def test_an_overlong_expansion_launches_nothing(kit):
    # 40000 characters do not fit a command line; the command must not be launched cut. Two
    # variables, as one environment value holds at most 32767 characters.
    command = kit.child_command() + " pad=%LAUNCH_E2E_PAD%%LAUNCH_E2E_PAD2%"
    kit.write_ini(section(NT, Command=command))
    result = kit.run("/D", env={"LAUNCH_E2E_PAD": "p" * 20000, "LAUNCH_E2E_PAD2": "q" * 20000})
    assert result.returncode == 0
    assert loglines.LAUNCH_TOO_LONG.find(result.log), result.log
    assert loglines.LAUNCHING.prefix not in result.log
    assert kit.child_record() is None


def test_a_long_expansion_is_launched_whole(kit):
    # 3000 characters: more than the first 1000-byte buffer, well within a command line.
    command = kit.child_command() + " pad=%LAUNCH_E2E_PAD%"
    kit.write_ini(section(NT, Command=command))
    result = kit.run("/D", env={"LAUNCH_E2E_PAD": "p" * 3000})
    assert result.returncode == 0
    record = kit.child_record()
    assert record is not None, result.log
    assert record["cmdline"] == kit.child_command() + " pad=" + "p" * 3000


def test_a_child_past_one_cycle_gets_one_waiting_line(kit):
    kit.write_ini(section(NT, Command=kit.child_command(sleep_ms=2000, exit_code=1)))
    result = kit.run("/D")
    assert result.returncode == 0  # the child's exit code changes nothing
    loglines.same_lines(launch_lines(result),
                        [loglines.LAUNCHING(kit.child_command(sleep_ms=2000, exit_code=1)),
                         loglines.WAITING.text], result.log)
    # The utility waited for the child's end.
    assert kit.child_record().get("ended") == "1"


def test_a_child_that_exits_with_259_still_ends_the_wait(kit):
    # 259 is STILL_ACTIVE; the signalled process handle says the child has ended. Without
    # that the run would hang until the harness's timeout.
    kit.write_ini(section(NT, Command=kit.child_command(sleep_ms=500, exit_code=259)))
    result = kit.run("/D")
    assert result.returncode == 0
    assert kit.child_record().get("ended") == "1"
    assert result.log.count(loglines.WAITING.text) == 1, result.log
    assert loglines.block(loglines.MAIN_EXIT.text) in result.log


def test_message_box_with_title_then_launch(kit):
    kit.write_ini(section(NT, Command=kit.child_command(), MessageTitle="Kit %TITLE%",
                          MessageText="Close all programs"))
    result = kit.run("/D", close_box="Kit %TITLE%")  # the title is shown as written
    assert result.returncode == 0
    assert kit.read("closebox.txt") is not None, result.log
    assert kit.child_record() is not None, result.log


def test_agent_lines_surround_the_script(kit):
    kit.write_ini(section(NT, Command=kit.child_command()))
    result = kit.run("/D")
    assert result.returncode == 0
    lines = result.lines()
    started = lines.index(loglines.AGENT_LOOP_STARTED.text)
    # Window creation sends its messages before the loop starts.
    created = [line for line in lines[:started] if line.startswith(loglines.AGENT_MESSAGE.prefix)]
    assert created, result.log
    assert all(loglines.AGENT_MESSAGE.match(line) for line in created)
    assert started < lines.index(loglines.OPERATING_SYSTEM(NT))
    # WM_CLOSE is sent, so its lines come before "Main exit"; the thread's closing lines
    # may come before or after it, but always in their order and after WM_DESTROY.
    close = lines.index(loglines.WM_CLOSE.text)
    destroy = lines.index(loglines.WM_DESTROY.text)
    main_exit = lines.index(loglines.MAIN_EXIT.text)
    assert lines.index(loglines.LAUNCHING(kit.child_command())) < close < destroy \
        < main_exit
    tail = [line for line in lines[destroy + 1:] if not line.startswith(loglines.AGENT_MESSAGE.prefix)]
    loglines.same_lines([line for line in tail if line in AGENT_CLOSING], list(AGENT_CLOSING))
    loglines.same_lines([line for line in tail if line not in AGENT_CLOSING],
                        [loglines.MAIN_EXIT.text, "", ""], tail)


def test_without_a_display_the_launch_goes_on_without_an_agent(kit):
    kit.write_ini(section(NT, Command=kit.child_command()))
    result = kit.run("/D", display=False)
    assert result.returncode == 0
    assert loglines.block(loglines.AGENT_NOT_STARTED.text) in result.log, result.log
    assert loglines.AGENT_LOOP_STARTED.text not in result.log
    assert loglines.WM_CLOSE.text not in result.log
    assert result.log.index(loglines.AGENT_NOT_STARTED.text) \
        < result.log.index(loglines.OPERATING_SYSTEM.prefix)
    assert kit.child_record() is not None
    assert result.log.rstrip("\n").endswith(loglines.MAIN_EXIT.text)


def wait_for_exit(process, timeout=60):
    # The process itself, not its output pipe: the child that is left running holds the pipe.
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        raise AssertionError("the utility did not end within %d s" % timeout)


def started_by_starter(kit, args, record):
    """Starts the kit's SETUP.EXE through STARTER.EXE, which records its whole exit code into
    `record` once it has ended (Wine's Unix exit status keeps 8 bits); answers the Popen."""
    if os.path.exists(kit.path(record)):
        os.remove(kit.path(record))
    command = '"%s" %s' % (kit.windows_path(kit.exe_name), args)
    return kit.start_program("STARTER.EXE", "plain", record, command, kit.windows_path())


@harness.exclusive  # the helper finds the agent window by its class, which every run shares
def test_a_cancelled_session_end_still_stops_the_wait(kit):
    # WM_QUERYENDSESSION raises the stop flag; a following WM_ENDSESSION with 0 (cancelled)
    # leaves it raised, so the wait for a child that sleeps a minute is given up. The session
    # goes on, so the utility ends by itself, with 0, and with /Q with 1115
    # (ERROR_SHUTDOWN_IN_PROGRESS).
    for number, (args, code) in enumerate((("/D", 0), ("/D /Q", 1115))):
        child = "child-%d.txt" % number  # the earlier child still runs and records its end
        for leftover in (kit.log_path(), kit.path("session.txt")):
            if os.path.exists(leftover):
                os.remove(leftover)
        kit.write_ini(section(NT, Command=kit.child_command(record=child, sleep_ms=60000)))
        starter = started_by_starter(kit, args, "exit.txt")
        try:
            assert kit.wait_for_file(child), (args, "the child did not start")
            assert kit.wait_for_log(loglines.block(loglines.WAITING.text)), (args, "no wait began")
            kit.run_program("SESSIONMSG.EXE", "RIRUVORA", "session.txt", "0", "20000")
            assert wait_for_exit(starter, 30) == 0, args
        finally:
            kit.stop_program(starter)
        log = kit.read(kit.base_name + ".TXT").decode("latin-1").replace("\r\n", "\n")
        assert (kit.read("exit.txt") or b"").decode("latin-1").split() == ["exit=%d" % code], (args, log)
        answers = kit.read("session.txt").decode("latin-1").split()
        loglines.same_lines(answers, ["sent=1", "query=1", "end=0"], (args, answers))
        assert loglines.block(loglines.REBOOT_REQUEST.text, loglines.END_SESSION_CANCEL.text) in log, (args, log)
        assert log.index(loglines.END_SESSION_CANCEL.text) < log.index(loglines.block(loglines.MAIN_EXIT.text))
        # The utility did not wait for the child, and did not end it either.
        assert "ended" not in kit.child_record(child), args


@harness.exclusive
def test_session_end_gives_up_the_wait(kit):
    kit.write_ini(section(NT, Command=kit.child_command(sleep_ms=60000)))
    process = kit.start("/D")
    assert kit.wait_for_file("child.txt"), "the child did not start"
    assert kit.wait_for_log(loglines.block(loglines.WAITING.text)), "no wait began"
    kit.end_session()
    assert wait_for_exit(process, 30) == 0
    log = kit.read(kit.base_name + ".TXT").decode("latin-1").replace("\r\n", "\n")
    # The query ends the wait; the main thread then closes the window, which may come before
    # the session's WM_ENDSESSION reaches it: its line, when written, follows the query's.
    assert loglines.block(loglines.REBOOT_REQUEST.text) in log, log
    if loglines.END_SESSION.text in log:
        assert loglines.block(loglines.REBOOT_REQUEST.text, loglines.END_SESSION.text) in log, log
    assert "ended" not in kit.child_record()
    # Wine, like Windows, terminates a process once its window has answered WM_ENDSESSION
    # with a session that really ends, so "Main exit" may or may not have been written by
    # then; when it was, nothing of the main thread follows it.
    if loglines.END_SESSION.text in log and loglines.block(loglines.MAIN_EXIT.text) in log:
        assert log.index(loglines.END_SESSION.text) < log.index(loglines.block(loglines.MAIN_EXIT.text))
