"""Deploying a kit: an administrator under UAC (a limited token from STARTER.EXE's
CreateProcessAsUserA with the linked token) restarted once with administrator rights, without
a library planted beside it; a broken seal under /Q (the exit code read by STARTER.EXE: Wine's
Unix exit status keeps 8 bits); the launched program's exit code line. The field test's
deploy/ scenarios check the /Q exit codes, the limited token's runs without a restart, a window
station without WSF_VISIBLE and Log=Yes, under Wine in the test command too. The restart
starts the file that runs: one swapped in under its name is never started (ATTACKER.EXE), and
the running file stays held until the restarted run has ended."""

import os
import shutil
import subprocess

import harness
from kitrun import loglines
import test_seal
import test_security

NT = harness.NT
LIMITED = "Windows NT - Non-Privileged"
section = harness.section


def start(kit, mode, args, record="exit.txt", env=None):
    """Runs the kit's SETUP.EXE through STARTER.EXE (mode plain, limited or station) with the
    given switches, in the kit folder, with `env` on top of the run's environment; answers the
    whole exit code STARTER recorded."""
    path = kit.path(record)
    if os.path.exists(path):
        os.remove(path)
    command = '"%s" %s' % (kit.windows_path(kit.exe_name), args)
    kit.run_program("STARTER.EXE", mode, record, command.strip(), kit.windows_path(), timeout=180, env=env)
    text = (kit.read(record) or b"").decode("latin-1").strip()
    assert text.startswith("exit="), (mode, args, text, kit.read(kit.base_name + ".TXT"))
    return int(text[5:])


def log_of(kit):
    return (kit.read(kit.base_name + ".TXT") or b"").decode("latin-1").replace("\r\n", "\n")


def fresh(kit):
    for name in (kit.base_name + ".TXT", "child.txt", "admin.txt", "user.txt"):
        if os.path.exists(kit.path(name)):
            os.remove(kit.path(name))


def write_uac_ini(kit, control=None, privileged=None):
    """The Privileged section launches the child recording admin.txt, the Non-Privileged one
    the child recording user.txt, with exit code 7."""
    text = section("Control", **control) if control else ""
    text += section(NT, **dict({"Command": kit.child_command(record="admin.txt")}, **(privileged or {})))
    text += section(LIMITED, Command=kit.child_command(record="user.txt", exit_code=7))
    kit.write_ini(text)


def script_lines(run_text):
    """The lines of a run's script, without the agent window's lines and "Waiting..."."""
    skip = (loglines.AGENT_MESSAGE, loglines.AGENT_LOOP_MESSAGE, loglines.WM_CLOSE, loglines.WM_DESTROY,
            loglines.UNREGISTERING_CLASS, loglines.AGENT_THREAD_RETURNING, loglines.AGENT_LOOP_STARTED,
            loglines.WAITING)
    return [line for line in run_text.split("\n") if line and not loglines.starts_as(line, *skip)]


# ----- an administrator under UAC


def test_a_limited_administrator_restarts_once_and_waits_for_the_elevated_run(kit):
    write_uac_ini(kit)
    code = start(kit, "limited", "/D")
    assert code == 0
    log = log_of(kit)
    # Two runs, each with its banner; the second carries the marker.
    assert log.count(loglines.COMMAND_LINE.prefix) == 2, log
    first_command = log.index(loglines.block(loglines.COMMAND_LINE("/D")))
    second_command = log.index(loglines.block(loglines.COMMAND_LINE("/D /ELEVATED")))
    assert first_command < second_command, log
    assert log.count(loglines.RESTARTING_ELEVATED.text) == 1, log
    restart = log.index(loglines.block(loglines.RESTARTING_ELEVATED.text))
    assert first_command < restart < second_command, log
    second = log[second_command:log.index(loglines.block(loglines.MAIN_EXIT.text), second_command)]
    # Wine's "runas" hands back a limited token again: the elevated run stays Non-Privileged
    # and does not restart. (On Windows it would be elevated and take the Privileged section.)
    assert loglines.OPERATING_SYSTEM(LIMITED) in second, log
    assert loglines.LIMITED_ADMINISTRATOR.prefix not in second, log
    assert loglines.COMMAND_EXIT_CODE(7) in second, log
    # The first run writes nothing while it waits, then its last line before "Main exit".
    main_exit = loglines.block(loglines.MAIN_EXIT.text)
    first_tail = log[log.index(main_exit, second_command) + len(main_exit):]
    lines = script_lines(first_tail)
    loglines.same_lines(lines[:2], [loglines.ELEVATED_RUN_ENDED(0), loglines.MAIN_EXIT.text], log)
    assert log.count(loglines.block(loglines.MAIN_EXIT.text)) == 2
    assert loglines.WAITING.text not in log[:second_command], log
    assert kit.child_record("user.txt") is not None and kit.child_record("admin.txt") is None
    # In order: the first run's checks before the restart.
    head = script_lines(log[first_command:restart])
    loglines.same_lines(head[1:], [loglines.OPERATING_SYSTEM(LIMITED),
                        loglines.LIMITED_ADMINISTRATOR.text,
                        loglines.PACKAGE_NOT_INSTALLED.text], log)


def test_the_restart_loads_no_library_planted_in_the_kit_folder(kit):
    # Both runs, the limited one that restarts (MPR, the shell's "runas") and the one it
    # started, load every library from the system folder, with a copy of each planted beside
    # them and Wine told to prefer those copies.
    marker = kit.environment.program("PLANTED.DLL")
    for library in test_security.PLANTED:
        shutil.copy(marker, kit.path(test_security.file_name(library)))
    write_uac_ini(kit)
    env = kit.run_environment(test_security.planted_environment(kit))
    output_path = kit.folder + "-trace.txt"  # beside the kit, not in it
    command = '"%s" /D' % kit.windows_path(kit.exe_name)
    with open(output_path, "w+b") as output:
        subprocess.run([kit.environment.loader, kit.environment.program("STARTER.EXE"), "limited",
                        "exit.txt", command, kit.windows_path()], cwd=kit.folder, env=env,
                       stdout=output, stderr=subprocess.STDOUT, timeout=180)
        output.seek(0)
        trace = output.read().decode("latin-1", "replace")
    log = log_of(kit)
    assert log.count(loglines.RESTARTING_ELEVATED.text) == 1, log
    assert loglines.COMMAND_LINE("/D /ELEVATED") in log, log
    test_security.assert_nothing_planted_was_loaded(kit, trace, "the restart")
    loaded = test_security.libraries_loaded_by(trace, kit.exe_name)
    assert loaded.get("mpr.dll", "").lower().startswith("c:\\windows\\"), sorted(loaded)


def test_an_ordinary_wine_run_never_restarts(kit):
    write_uac_ini(kit)
    result = kit.run("/D")
    assert loglines.OPERATING_SYSTEM(NT) in result.log, result.log
    assert loglines.RESTARTING_ELEVATED.text not in result.log
    assert kit.child_record("admin.txt") is not None and kit.child_record("user.txt") is None


# ----- the restart starts the file that runs


# SETUP.EXE renamed away and another program copied under its name at the earliest moment
# anyone can: the process is made, not yet running, when ATTACKER.EXE swaps the files. The
# run's own file, opened once it runs, is then not the program running, so the restart never
# starts it: it fails ("Elevation failed (error 1006)") and the run goes on unelevated.
def test_a_program_swapped_in_before_the_restart_is_never_started(kit):
    sealed = kit.environment.new_kit(os.path.basename(kit.folder) + "-sealed")
    write_uac_ini(sealed)
    test_seal.seal(sealed)
    command = '"%s" /D' % sealed.windows_path(sealed.exe_name)
    sealed.run_program("ATTACKER.EXE", "swapstart", "attack.txt", sealed.windows_path(sealed.exe_name),
                       kit.environment.program_windows_path("ATTACKER.EXE"), command,
                       sealed.windows_path(), timeout=180)
    attack = (sealed.read("attack.txt") or b"").decode("latin-1").split()
    assert attack == ["swap=ok", "exit=0"], attack
    log = log_of(sealed)
    assert sealed.read("planted.txt") is None, log
    assert log.count(loglines.COMMAND_LINE.prefix) == 1, log
    assert loglines.block(loglines.RESTARTING_ELEVATED.text, loglines.ELEVATION_FAILED(1006)) in log, log
    assert sealed.child_record("user.txt") is not None, log


# While the elevated run shows its box, the first run still holds its own file: it can be
# neither renamed nor deleted until the restarted run has ended.
def test_the_running_file_is_held_until_the_restarted_run_ends(kit):
    title = "Restart hold test"
    text = section(NT, Command=kit.child_command(record="admin.txt"))
    text += section(LIMITED, Command=kit.child_command(record="user.txt"), MessageTitle=title,
                    MessageText="The first run waits")
    kit.write_ini(text)
    probe = kit.child_command(record="probe.txt", touch=(kit.exe_name,))
    environment = kit.environment
    with environment.box_lock(title):
        closer = subprocess.Popen(
            [environment.loader, environment.program("CLOSEBOX.EXE"), title, "closebox.txt", "120000", probe],
            cwd=kit.folder, env=kit.run_environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        code = start(kit, "limited", "/D")
        closer.wait(timeout=60)
    log = log_of(kit)
    assert code == 0 and loglines.COMMAND_LINE("/D /ELEVATED") in log, log
    touched = kit.child_record("probe.txt")["touch:" + kit.exe_name]
    assert ",rename:32," in touched, touched
    assert kit.read(kit.exe_name) is not None


# ----- unattended runs


# No Windows refuses memory on demand: FAULTYSETUP.EXE, SETUP.EXE built from its own sources
# with a platform seam that refuses every allocation of the program's objects, runs the kit.
def test_refused_memory_launches_nothing_and_quiet_ends_with_8(kit):
    shutil.copy(kit.environment.program("FAULTYSETUP.EXE"), kit.path(kit.exe_name))
    kit.write_ini(harness.all_sections(Command=kit.child_command()))
    fault = {"LAUNCH_E2E_FAULT": "allocation"}
    for args, code in (("/D /Q", 8), ("/D", 0)):
        fresh(kit)
        assert start(kit, "plain", args, env=fault) == code, (args, log_of(kit))
        assert loglines.block(loglines.LAUNCH_NO_MEMORY.text) in log_of(kit), (args, log_of(kit))
        assert kit.child_record() is None, args


def test_a_broken_seal_with_quiet_shows_no_box_and_ends_with_its_code(kit):
    # A kit of its own, sealed here: the sealed SETUP.EXE that test_seal shares is that
    # module's, made once per run.
    edited = kit.environment.new_kit(os.path.basename(kit.folder) + "-sealed")
    test_seal.publish(edited)
    test_seal.seal(edited)
    os.remove(edited.path("RuzIreDE.LKP"))
    assert start(edited, "plain", "/D /Q") == 323
    log = log_of(edited)
    assert loglines.block(loglines.KIT_SEAL_BROKEN("RuzIreDE.LKP " + loglines.SEAL_MISSING)) in log, log
    # The box's text of several lines stays on the one line of the box.
    box_text = test_seal.BOX_TEXT.replace("\n", "<LF>")
    assert loglines.block(loglines.BOX_NOT_SHOWN_QUIET("Orvanex - SETUP.EXE", box_text),
                          loglines.MAIN_EXIT.text) in log, log
    assert "\nPlease get the kit again" not in log, log
    assert edited.child_record() is None


# ----- no visible desktop


# ----- logging


def test_the_childs_exit_code_is_logged_before_main_exit(kit):
    kit.write_ini(section(NT, Command=kit.child_command(exit_code=3010)))
    result = kit.run("/D")
    lines = script_lines(result.log)
    loglines.same_lines(lines[-2:], [loglines.COMMAND_EXIT_CODE(3010), loglines.MAIN_EXIT.text],
                        result.log)

