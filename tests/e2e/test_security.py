"""Safe in a folder that others can write to (a browser's Downloads folder): SETUP.EXE imports
only KERNEL32 and the C runtime, loads every other system library by its full path with the
application's folder out of the DLL search, so no library planted beside it is ever loaded;
and a system library that cannot be loaded is logged once while the run goes on as before."""

import glob
import os
import re
import shutil
import subprocess

import harness
from kitrun import loglines

NT = harness.NT
section = harness.section
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def own_libraries():
    """The system libraries SETUP.EXE loads by full path, as its sources name them: the table
    of bound libraries (host/systemlibraries.cpp) and every library loaded ahead of a system
    DLL's own load by bare name (a DllLoader of a fixed name)."""
    with open(os.path.join(ROOT, "host", "systemlibraries.cpp")) as f:
        table = re.search(r"kNames\[kSystemLibraryCount\]\s*=\s*\{([^}]*)\}", f.read())
    assert table, "host/systemlibraries.cpp: no kNames"
    names = set(re.findall(r'"([^"]+)"', table.group(1)))
    for path in glob.glob(os.path.join(ROOT, "*", "*.cpp")):
        with open(path) as f:
            names |= set(re.findall(r'\bDllLoader \w+\("([^"]+)"\)', f.read()))
    return tuple(sorted(stem(name).lower() for name in names))


def stem(file):
    return file[:-4] if file.lower().endswith(".dll") else file


# Names that attacks on setup programs plant because so many programs look for them.
USUAL = ("version", "uxtheme", "dwmapi", "cryptbase", "userenv", "propsys", "profapi", "winmm")
# Planted beside SETUP.EXE: the libraries it loads itself, and the usual names, which the
# libraries it loads may look for in their turn. The checks below do not depend on which
# libraries Wine happens to load: whatever the process loads must come from the system.
PLANTED = tuple(sorted(set(own_libraries()) | set(USUAL)))

LOADED = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\w+ Loaded L"(.*)" at \w+: \w+$')


def file_name(library):
    return library if "." in library else library + ".dll"


# ----- the import table

def test_the_executable_imports_only_kernel32_and_the_c_runtime(kit):
    exe = os.path.join(kit.environment.build_dir, "launch", "SETUP.EXE")
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], capture_output=True,
                          text=True, check=True).stdout
    imported = [line.split(":", 1)[1].strip() for line in dump.splitlines()
                if "DLL Name:" in line]
    assert sorted(name.upper() for name in imported) == ["KERNEL32.DLL", "MSVCRT.DLL"], imported


# ----- a system library that cannot be loaded

def disabled(kit, *libraries):
    """Wine refuses to load the given libraries into the run's processes."""
    return {"WINEDLLOVERRIDES": kit.environment.env["WINEDLLOVERRIDES"] + ";"
            + ",".join(libraries) + "=d"}


def unloadable(result):
    return [line for line in result.lines() if line.startswith(loglines.SYSTEM_LIBRARY_NOT_LOADED.prefix)]


def program_files_vendor(kit):
    """A folder of the kit's own under the 32-bit Program Files folder of the prefix, holding
    tool.exe; answers its name and host path."""
    vendor = "SecurityE2E-" + os.path.basename(kit.folder)
    folder = os.path.join(kit.environment.prefix, "drive_c", "Program Files (x86)", vendor)
    os.makedirs(folder)
    with open(os.path.join(folder, "tool.exe"), "wb") as f:
        f.write(b"1")
    return vendor, folder


def test_without_user32_each_library_is_logged_once_and_the_launch_goes_on(kit):
    # Without USER32 there is no agent window, and ole32, Shell32 and shfolder (which need it)
    # cannot be loaded either: the Program Files lookup falls back to the ProgramFiles variable.
    vendor, folder = program_files_vendor(kit)
    try:
        kit.write_ini(section(NT, Command=kit.child_command(), CheckPath="$PROGFILES$\\none.exe",
                              FreeSpace="\\DRIVE_C:;1"))
        result = kit.run("/D", env=disabled(kit, "user32"))
        assert result.returncode == 0
        # Each once, in whatever order the run needed them.
        loglines.same_lines(sorted(unloadable(result)), sorted(
            loglines.SYSTEM_LIBRARY_NOT_LOADED(name)
            for name in ("USER32.DLL", "ole32.dll", "Shell32.dll", "shfolder.dll")), result.log)
        assert loglines.block(loglines.SYSTEM_LIBRARY_NOT_LOADED("USER32.DLL"),
                              loglines.AGENT_NOT_STARTED.text) in result.log
        assert loglines.AGENT_LOOP_STARTED.text not in result.log
        assert loglines.block(loglines.LAUNCHING(kit.child_command())) in result.log, result.log
        assert kit.child_record() is not None
        assert result.log.rstrip("\n").endswith(loglines.MAIN_EXIT.text)

        # The folder found by the fallback is the real one; the second path check of the run
        # takes it from the cache, so no library is tried again.
        os.remove(kit.log_path())
        check = "$PROGFILES$\\%s\\none.exe, $PROGFILES$\\%s\\tool.exe" % (vendor, vendor)
        kit.write_ini(section(NT, Command=kit.child_command(), CheckPath=check))
        result = kit.run("/D", env=disabled(kit, "user32"))
        assert result.returncode == 0
        loglines.same_lines(sorted(unloadable(result)), sorted(
            loglines.SYSTEM_LIBRARY_NOT_LOADED(name)
            for name in ("USER32.DLL", "ole32.dll", "Shell32.dll", "shfolder.dll")), result.log)
        assert loglines.block(loglines.CHECK_PATH_FOUND(1, "$PROGFILES$\\%s\\tool.exe" % vendor, -1)) \
            in result.log, result.log
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_without_msi_and_version_their_entries_are_never_found_and_each_is_logged_once(kit):
    # SETUP.EXE's own version resource gives 5.0.0.0: found where version.dll can be loaded.
    own = "$INSDIR$\\%s;>=5" % kit.exe_name
    entries = ["\\MSI:{00000000-0000-0000-0000-000000000000}",
               "\\MSI:{00000000-0000-0000-0000-000000000001};>=1", own, own + ".0"]
    kit.write_ini(section(NT, Command=kit.child_command(), CheckPath=", ".join(entries)))
    result = kit.run("/D", env=disabled(kit, "msi", "version"))
    assert result.returncode == 0
    # Under Wine USER32 needs version.dll too, so it is missing as well here; on Windows it
    # does not.
    loglines.same_lines(sorted(line for line in unloadable(result) if "USER32" not in line), sorted([
        loglines.SYSTEM_LIBRARY_NOT_LOADED("msi.dll"),
        loglines.SYSTEM_LIBRARY_NOT_LOADED("version.dll")]), result.log)
    assert loglines.block(loglines.SYSTEM_LIBRARY_NOT_LOADED("msi.dll")) \
        + loglines.CHECK_PATH_FAILED.prefix + "0" + loglines.CHECK_PATH_FAILED.parts[1] in result.log
    for index, entry in enumerate(entries):
        assert loglines.block(loglines.CHECK_PATH_FAILED(index, entry, -1)) in result.log, result.log
    assert loglines.block(loglines.LAUNCHING(kit.child_command())) in result.log, result.log

    os.remove(kit.log_path())
    result = kit.run("/D")
    loglines.same_lines(unloadable(result), [], result.log)
    assert loglines.block(loglines.CHECK_PATH_FOUND(2, own, -1)) in result.log, \
        result.log


def test_a_message_box_that_cannot_be_shown_launches_nothing(kit):
    cases = [("with a command", kit.child_command()), ("box only", "")]
    for name, command in cases:
        if os.path.exists(kit.log_path()):
            os.remove(kit.log_path())
        kit.write_ini(section(NT, Command=command, MessageTitle="Kit", MessageText="Close Word"))
        result = kit.run("/D", env=disabled(kit, "user32"))
        assert result.returncode == 0, name
        start = result.log.index(loglines.block(loglines.MESSAGE_TEXT("Close Word")))
        assert result.log[start:] == loglines.block(
            loglines.MESSAGE_TEXT("Close Word"),
            loglines.PACKAGE_NOT_INSTALLED.text,
            loglines.DISK_SPACE_COMPLETED.text,
            loglines.BOX_FAILED.text,
            loglines.MAIN_EXIT.text, ""), (name, result.log)
        assert kit.child_record() is None, name


# ----- libraries planted in the kit folder

def planted_environment(kit):
    """Wine prefers a native copy of every planted name (the order Windows follows, where the
    application's folder comes first) and traces every library load."""
    names = ",".join(stem(file_name(library)) for library in PLANTED)
    return {"WINEDLLOVERRIDES": kit.environment.env["WINEDLLOVERRIDES"] + ";" + names + "=n,b",
            "WINEDEBUG": "+pid,+loaddll"}


def libraries_loaded_by(output, exe_name):
    """{library file name in lower case: the path it was loaded from} for every process of the
    trace that ran `exe_name`, from Wine's +loaddll lines."""
    processes, loaded = set(), {}
    for line in output.splitlines():
        match = LOADED.match(line.strip())
        if not match:
            continue
        process, path = match.group(1), match.group(2).replace("\\\\", "\\")
        file = path.rsplit("\\", 1)[-1].lower()
        if file == exe_name.lower():
            processes.add(process)
        elif process in processes:
            loaded[file] = path
    return loaded


def planted_lines(kit):
    data = kit.read("PLANTED.TXT")
    return [] if data is None else data.decode("latin-1").splitlines()


def assert_nothing_planted_was_loaded(kit, output, what):
    """Every library the SETUP.EXE process loaded came from the system's folders, none from the
    kit folder, and no planted copy saw that process load it."""
    loaded = libraries_loaded_by(output, kit.exe_name)
    assert "user32.dll" in loaded, (what, "no trace of the run", output[-2000:])
    kit_folder = kit.windows_path().lower() + "\\"
    for file, path in loaded.items():
        assert not path.lower().startswith(kit_folder), (what, file, path)
        assert path.lower().startswith("c:\\windows\\"), (what, file, path)
    by_setup = [line for line in planted_lines(kit)
                if line.split("|")[0].lower().endswith("\\" + kit.exe_name.lower())]
    assert not by_setup, (what, by_setup)


@harness.exclusive  # a session end reaches every window; the registry values are the prefix's
def test_no_library_planted_in_the_kit_folder_is_loaded(kit):
    marker = kit.environment.program("PLANTED.DLL")
    for library in PLANTED:
        shutil.copy(marker, kit.path(file_name(library)))
    trap = planted_environment(kit)

    # The trap is live: a program of the kit that loads one of the names by its bare name
    # picks the planted copy from its own folder, and the marker names it.
    kit.add_program("CHILD.EXE")
    kit.write_ini(section(NT, Command=kit.child_command(load="version.dll", program="CHILD.EXE")))
    kit.run("", env=trap)
    assert kit.child_record() is not None
    by_child = [line.lower().split("|") for line in planted_lines(kit)]
    assert any(process.endswith("\\child.exe") and library.endswith("\\version.dll")
               for process, library in by_child), planted_lines(kit)
    for leftover in ("CHILD.EXE", "PLANTED.TXT", "child.txt"):
        os.remove(kit.path(leftover))

    def fresh():
        for leftover in (kit.log_path(), kit.path("child.txt"), kit.path("closebox.txt")):
            if os.path.exists(leftover):
                os.remove(leftover)

    launched = loglines.block(loglines.LAUNCHING(kit.child_command()))
    vendor, folder = program_files_vendor(kit)
    try:
        runs = [
            ("debugging on, a launch", "/D", {"Command": kit.child_command()}, None),
            ("debugging off, a launch", "", {"Command": kit.child_command()}, None),
            ("a message box, then a launch",
             "/D", {"Command": kit.child_command(), "MessageTitle": "Planted box",
                    "MessageText": "Hello"}, "Planted box"),
            ("the Program Files folder from the shell",
             "/D", {"Command": kit.child_command(), "CheckPath": "$PROGFILES$\\%s\\tool.exe" % vendor},
             None),
            # Windows Installer, the registry and a version resource asked, nothing found.
            ("detection entries",
             "/D", {"Command": kit.child_command(),
                    "CheckPath": "\\MSI:{00000000-0000-0000-0000-000000000000}, "
                                 "\\REG:HKLM\\Software\\NoSuchVendor\\Version, "
                                 "$INSDIR$\\%s;>=65535" % kit.exe_name},
             None),
        ]
        for what, args, keys, box in runs:
            fresh()
            kit.write_ini(section(NT, **keys))
            result = kit.run(args, env=trap, close_box=box)
            assert_nothing_planted_was_loaded(kit, result.output, what)
            assert result.returncode == 0, what
            if "\\MSI:" in keys.get("CheckPath", ""):
                loaded = libraries_loaded_by(result.output, kit.exe_name)
                assert "msi.dll" in loaded and "version.dll" in loaded, (what, sorted(loaded))
                assert loglines.block(loglines.CHECK_PATH_FAILED(
                    2, "$INSDIR$\\%s;>=65535" % kit.exe_name, -1)) in result.log, (what, result.log)
            elif "CheckPath" in keys:
                assert loglines.block(loglines.CHECK_PATH_FOUND(
                    0, "$PROGFILES$\\%s\\tool.exe" % vendor, -1)) in result.log, (what, result.log)
                continue
            assert kit.child_record() is not None, (what, result.log)
            if args:
                assert launched in result.log, (what, result.log)
            if box:
                assert kit.read("closebox.txt") is not None, (what, result.log)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    # The Program Files folder from shfolder, once the shell has no answer (a planted
    # shfolder.dll would answer C:\PLANTED).
    fresh()
    os.makedirs(kit.path("PF/Vendor"))
    kit.write("PF/Vendor/tool.exe", b"1")
    kit.write_ini(section(NT, Command=kit.child_command(), CheckPath="$PROGFILES$\\Vendor\\tool.exe"))
    with kit.environment.shell_program_files_missing(kit.windows_path("PF")):
        result = kit.run("/D", env=trap)
    assert_nothing_planted_was_loaded(kit, result.output, "shfolder")
    assert "shfolder.dll" in libraries_loaded_by(result.output, kit.exe_name)
    assert loglines.block(loglines.CHECK_PATH_FOUND(0, "$PROGFILES$\\Vendor\\tool.exe", -1)) \
        in result.log, result.log

    # A session end while the child runs.
    fresh()
    kit.write_ini(section(NT, Command=kit.child_command(sleep_ms=60000)))
    open(kit._output_path(), "wb").close()  # the trace of this run alone
    process = kit.start("/D", env=trap)
    try:
        assert kit.wait_for_file("child.txt"), "the child did not start"
        assert kit.wait_for_log(loglines.block(loglines.WAITING.text)), "no wait began"
        kit.end_session()
        assert process.wait(timeout=30) == 0
    finally:
        if process.poll() is None:
            process.kill()
    with open(kit._output_path(), "rb") as output:
        assert_nothing_planted_was_loaded(kit, output.read().decode("latin-1"), "session end")
    log = kit.read(kit.base_name + ".TXT").decode("latin-1").replace("\r\n", "\n")
    # The query ends the wait; the main thread then closes the window, which may come before
    # the session's WM_ENDSESSION reaches it: its line, when written, follows the query's.
    assert loglines.block(loglines.REBOOT_REQUEST.text) in log, log
    if loglines.END_SESSION.text in log:
        assert loglines.block(loglines.REBOOT_REQUEST.text, loglines.END_SESSION.text) in log, log
