"""Folder macro tokens end to end: $PROGFILES$ is the Program Files folder that Windows gives a
program of the build's kind (32-bit as shipped, 64-bit in the measuring build), $INSDIR$ the kit
folder in short form and $INSDIRLONG$ in long form, both without a trailing backslash; and a
shfolder.dll planted beside SETUP.EXE is never loaded."""

import os
import shutil

import harness
from kitrun import loglines

def write_script(kit, check_path, command=None):
    kit.write_ini(harness.all_sections(Command=command or kit.child_command(), CheckPath=check_path))


def path_lines(result):
    return loglines.lines_of(result.log, loglines.CHECK_PATH_FOUND, loglines.CHECK_PATH_FAILED,
                             loglines.CHECK_PATH_MALFORMED, loglines.PACKAGE_INSTALLED,
                             loglines.PACKAGE_NOT_INSTALLED)


def test_progfiles_is_the_program_files_folder_of_the_build(kit):
    drive_c = os.path.join(kit.environment.prefix, "drive_c")
    # The prefix is a 64-bit one: a 32-bit program's folder is "Program Files (x86)", a 64-bit
    # program's is "Program Files". Each holds a marker; only the build's own may be found.
    own = kit.environment.program_files()
    other = os.path.join(drive_c,
                         "Program Files" if own.endswith("(x86)") else "Program Files (x86)")
    assert os.path.isdir(own) and os.path.isdir(other)
    vendor = "MacrosE2E-" + os.path.basename(kit.folder)
    made = []
    try:
        for root, marker in ((own, "own.txt"), (other, "other.txt")):
            os.makedirs(os.path.join(root, vendor))
            made.append(os.path.join(root, vendor))
            with open(os.path.join(root, vendor, marker), "wb") as f:
                f.write(b"12345")
        checks = "$PROGFILES$\\%s\\other.txt;5,$PROGFILES$\\%s\\own.txt;5" % (vendor, vendor)
        write_script(kit, checks)
        result = kit.run("/D")
        loglines.same_lines(path_lines(result), [
            loglines.CHECK_PATH_FAILED(0, "$PROGFILES$\\%s\\other.txt" % vendor, 5),
            loglines.CHECK_PATH_FOUND(1, "$PROGFILES$\\%s\\own.txt" % vendor, 5),
            loglines.PACKAGE_INSTALLED.text,
        ], result.log)
        assert kit.child_record() is None
    finally:
        for folder in made:
            shutil.rmtree(folder, ignore_errors=True)


def test_insdir_is_short_and_insdirlong_is_long(kit):
    # A kit folder with a long name has a different short name. A sibling folder named exactly
    # "<short name>X" or "<long name>X" can only be reached by "$INSDIR$X" or "$INSDIRLONG$X"
    # when the token gives that form with no trailing backslash.
    long_name = "Long Kit Folder " + os.path.basename(kit.folder)[-6:]
    parent = os.path.dirname(kit.folder)
    long_folder = os.path.join(parent, long_name)
    os.rename(kit.folder, long_folder)
    kit.folder = long_folder

    # First run: the child starts in the utility's folder in short form and records it.
    write_script(kit, "$INSDIR$X")
    first = kit.run("/D")
    record = kit.child_record()
    assert record is not None, first.log
    short_name = record["cwd"].rstrip("\\").rsplit("\\", 1)[-1]
    assert short_name.upper() != long_name.upper() and "~" in short_name, record

    os.makedirs(os.path.join(parent, short_name + "X"))
    os.makedirs(os.path.join(parent, long_name + "X"))
    os.remove(kit.log_path())
    write_script(kit, "$INSDIRLONG$X\\NONE.TXT, $INSDIR$X, $INSDIRLONG$X")
    second = kit.run("/D")
    loglines.same_lines(path_lines(second), [
        loglines.CHECK_PATH_FAILED(0, "$INSDIRLONG$X\\NONE.TXT", -1),
        loglines.CHECK_PATH_FOUND(1, "$INSDIR$X", -1),
        loglines.PACKAGE_INSTALLED.text,
    ], second.log)

    os.remove(kit.log_path())
    os.rmdir(os.path.join(parent, short_name + "X"))
    third = kit.run("/D")
    loglines.same_lines(path_lines(third)[1:], [
        loglines.CHECK_PATH_FAILED(1, "$INSDIR$X", -1),
        loglines.CHECK_PATH_FOUND(2, "$INSDIRLONG$X", -1),
        loglines.PACKAGE_INSTALLED.text,
    ], third.log)


@harness.exclusive
def test_planted_shfolder_dll_is_never_loaded(kit):
    # A user who can write to the kit folder plants shfolder.dll beside SETUP.EXE.
    shutil.copy(kit.environment.program("PLANTED.DLL"), kit.path("shfolder.dll"))

    # Windows loads a library of the application's folder before the system's copy; Wine
    # prefers its own built-in shfolder.dll unless told otherwise, so both runs here ask Wine
    # for the Windows order.
    windows_order = {"WINEDLLOVERRIDES": kit.environment.env["WINEDLLOVERRIDES"] + ";shfolder=n,b"}

    # The trap is live: a bare-name load by a program in the kit folder picks the planted
    # library.
    kit.add_program("CHILD.EXE")
    kit.write_ini("[Windows NT - Privileged]\nCommand=%s\n"
                  % kit.child_command(load="shfolder.dll", program="CHILD.EXE"))
    kit.run("", env=windows_order)
    assert kit.child_record() is not None
    assert kit.read("PLANTED.TXT") is not None, "the planted library cannot be loaded at all"
    os.remove(kit.path("PLANTED.TXT"))

    # The folder lookup asks the shell first and shfolder.dll only when the shell has no
    # answer. With both shell methods failing and the ProgramFiles variable pointed at a folder
    # of the kit, a check under that folder is found only when the lookup went past the second
    # method (a planted library would have answered C:\PLANTED instead). The values are the
    # whole prefix's: hence a test that runs alone and puts them back.
    os.makedirs(kit.path("PF/Vendor"))
    kit.write("PF/Vendor/tool.exe", b"1")
    write_script(kit, "$PROGFILES$\\Vendor\\tool.exe")
    with kit.environment.shell_program_files_missing(kit.windows_path("PF")):
        result = kit.run("/D", env=windows_order)
    assert result.returncode == 0
    assert loglines.CHECK_PATH_FOUND(0, "$PROGFILES$\\Vendor\\tool.exe", -1) \
        in result.log, result.log
    assert kit.read("PLANTED.TXT") is None, "the planted shfolder.dll was loaded"
