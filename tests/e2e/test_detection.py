"""Detection entries of CheckPath under Wine, against real installs: the example MSI package
installed by a first run and found by its product code and by the registry value it writes
(with minimum versions that pass and ones that fail), a file's version resource built here with
windres, and the registry's two views as the shipped 32-bit SETUP.EXE sees them. Entries that
are not found stand in CheckPath (each logged "failed test"); entries that are found stand in
FreeSpace, where every check runs and each one found is logged "OK". An entry not found because
the version on the machine is below its minimum is followed by the line that names that
version as read."""

import os
import shutil
import subprocess
import tempfile

import examplekit
import harness
from kitrun import loglines

NT = harness.NT
CODE = examplekit.PRODUCT_CODE
VALUE = examplekit.REGISTRY_KEY + "\\" + examplekit.REGISTRY_VALUE


def path_lines(log):
    return [line for line in log.split("\n") if line.startswith(loglines.CHECK_PATH_FAILED.prefix)]


def space_lines(log):
    return [line for line in log.split("\n") if line.startswith(loglines.DISK_SPACE_OK.prefix)]


def run_lists(kit, not_found, found, env=None):
    """Runs SETUP.EXE /D with the entries `not_found` as CheckPath and `found` as FreeSpace; the
    log of that run alone. The child's launch shows that nothing counted as installed."""
    if os.path.exists(kit.log_path()):
        os.remove(kit.log_path())
    kit.write_ini(harness.section(NT, Command=kit.child_command(), CheckPath=", ".join(not_found),
                                  FreeSpace=", ".join(found)))
    result = kit.run("/D", env=env, timeout=120)
    assert result.returncode == 0
    return result.log


def assert_failed_and_ok(log, not_found, found, malformed=(), below=()):
    """Every entry of `not_found` logged as not found (with its reason where `malformed` gives
    one: {index: reason}; with the version found on the machine where `below` gives one:
    {index: (as read, minimum)}), every one of `found` as OK, all with the number -1."""
    expected = []
    for index, entry in enumerate(not_found):
        expected.append(loglines.CHECK_PATH_FAILED(index, entry, -1))
        if index in malformed:
            expected.append(loglines.CHECK_PATH_MALFORMED(index, malformed[index]))
        if index in below:
            expected.append(loglines.CHECK_PATH_VERSION_BELOW(index, *below[index]))
    assert path_lines(log) == expected, log
    loglines.same_lines(space_lines(log), [loglines.DISK_SPACE_OK(index, entry, -1)
                                for index, entry in enumerate(found)], log)
    assert loglines.block(loglines.PACKAGE_NOT_INSTALLED.text) in log, log
    assert loglines.block(loglines.DISK_SPACE_COMPLETED.text) + loglines.LAUNCHING.prefix in log, log


@harness.exclusive  # installs a package into the whole prefix
def test_an_installed_msi_package_is_found_by_its_product_code_and_registry_value(kit):
    examplekit.uninstall(kit.environment)
    examplekit.assemble(kit.folder, os.path.join(kit.environment.build_dir, "launch", "SETUP.EXE"))
    try:
        first = kit.run("/D", timeout=300)
        assert loglines.block(loglines.CHECK_PATH_FAILED(0, "\\MSI:" + CODE, -1),
                              loglines.PACKAGE_NOT_INSTALLED.text) in first.log, first.log
        assert loglines.block(loglines.LAUNCHING(
            "C:\\windows\\System32\\msiexec.exe /i ExampleTool.msi /qn")) in first.log, first.log

        not_found = [
            "\\MSI:%s;>=1.0.1" % CODE,
            "\\MSI:%s;>=2" % CODE,
            "\\MSI:{00000000-0000-0000-0000-000000000000}",
            "\\REG:%s;>=1.0.0.1" % VALUE,
            "\\REG:%s\\Missing" % examplekit.REGISTRY_KEY,
            "\\REG:HKLM\\Software\\Orvanex\\No Such Tool\\",
            # A 32-bit package writes to the 32-bit view only.
            "\\REG64:%s" % VALUE,
            "\\REG64:%s\\" % examplekit.REGISTRY_KEY,
        ]
        found = [
            "\\MSI:%s" % CODE,
            "\\MSI:%s;>=1" % CODE,
            "\\msi:%s;>=1.0.0.0" % CODE.lower(),
            "\\REG:%s" % VALUE,
            "\\REG:%s;>=0.9.12" % VALUE,
            "\\reg:HKEY_LOCAL_MACHINE\\Software\\Orvanex\\Example Tool\\",
        ]
        # The product's VersionString and the registry string, as read; nothing is said of
        # a product or value that is not there.
        below = {0: ("1.0.0", "1.0.1"), 1: ("1.0.0", "2"), 3: ("1.0.0", "1.0.0.1")}
        assert_failed_and_ok(run_lists(kit, not_found, found), not_found, found, below=below)

        # Found in CheckPath: the package counts as installed and nothing is launched.
        for leftover in (kit.log_path(), kit.path("child.txt")):
            os.remove(leftover)
        entry = "\\MSI:%s;>=1.0" % CODE
        kit.write_ini(harness.section(NT, Command=kit.child_command(), CheckPath=entry))
        result = kit.run("/D", timeout=120)
        assert loglines.block(loglines.CHECK_PATH_FOUND(0, entry, -1),
                              loglines.PACKAGE_INSTALLED.text) in result.log, result.log
        assert kit.child_record() is None
    finally:
        examplekit.uninstall(kit.environment)


def version_resource_library(folder, name, version):
    """A DLL that holds nothing but a version resource of the given file version (a, b, c, d),
    built with windres and the cross linker into folder."""
    work = tempfile.mkdtemp()
    try:
        with open(os.path.join(work, "v.rc"), "w") as rc:
            rc.write("1 VERSIONINFO\nFILEVERSION %d,%d,%d,%d\nPRODUCTVERSION 9,9,9,9\nBEGIN\nEND\n"
                     % version)
        subprocess.run(["i686-w64-mingw32-windres", "v.rc", "-O", "coff", "-o", "v.o"], cwd=work,
                       check=True)
        subprocess.run(["i686-w64-mingw32-gcc", "-shared", "-nostdlib", "-Wl,-e,0", "-o",
                        os.path.join(folder, name), "v.o"], cwd=work, check=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def test_a_file_version_is_found_at_or_above_its_minimum(kit):
    version_resource_library(kit.folder, "TOOL.DLL", (2, 5, 0, 7))
    kit.write("plain.txt", "no version resource")
    tool = "$INSDIR$\\TOOL.DLL"
    not_found = [
        tool + ";>=2.5.0.8",
        tool + ";>=2.10",      # parts compare as numbers, not as text
        tool + ";>=3",
        "$INSDIR$\\plain.txt;>=0",   # a file without a version resource
        "$INSDIR$\\missing.dll;>=0",
        tool + ";>=2.x",
        "%LAUNCH_E2E_KIT%\\TOOL.DLL;>=2.5.0.7.1",
    ]
    found = [tool + ";>=2.5.0.7", tool + ";>=2.5", "%LAUNCH_E2E_KIT%\\tool.dll;>=1.99", tool]
    malformed = {5: loglines.MALFORMED_VERSION_FORM.text, 6: loglines.MALFORMED_VERSION_PARTS.text}
    # The file's version as its four parts; nothing for a file without a version or none at all.
    below = {0: ("2.5.0.7", "2.5.0.8"), 1: ("2.5.0.7", "2.10"), 2: ("2.5.0.7", "3")}
    assert_failed_and_ok(run_lists(kit, not_found, found), not_found, found, malformed, below)


def test_reg_reads_the_32_bit_view_and_reg64_the_64_bit_one(kit):
    # Values of this kit's own key in HKLM\Software, which WOW64 keeps apart for the two views
    # (HKCU\Software is one key for both).
    key = "HKLM\\Software\\DetectE2E\\" + os.path.basename(kit.folder)
    environment = kit.environment
    environment.reg("add", key, "/v", "Only64", "/d", "3.1", "/f", "/reg:64")
    environment.reg("add", key, "/v", "Only32", "/d", "3.1", "/f", "/reg:32")
    environment.reg("add", key, "/v", "Count", "/t", "REG_DWORD", "/d", "7", "/f", "/reg:32")
    environment.reg("add", key, "/v", "Binary", "/t", "REG_BINARY", "/d", "07", "/f", "/reg:32")
    try:
        not_found = [
            "\\REG:%s\\Only64" % key,
            "\\REG64:%s\\Only32" % key,
            "\\REG64:%s\\Only64;>=3.2" % key,
            "\\REG:%s\\Count;>=7.1" % key,   # a number stands for the first part
            "\\REG:%s\\Count;>=8" % key,
            "\\REG:%s\\Binary;>=0" % key,    # only strings and numbers compare
            "\\REG:%s\\Count;7" % key,
            "\\REG:HKXX\\Software\\Only32",
            "\\REG:%s\\;>=1" % key,
        ]
        found = [
            "\\REG64:%s\\Only64" % key,
            "\\Reg64:%s\\Only64;>=3.1" % key,
            "\\REG:%s\\Only32;>=3" % key,
            "\\REG:%s\\Count;>=7" % key,
            "\\REG:%s\\Binary" % key,
            "\\REG:%s\\" % key,
        ]
        malformed = {
            6: loglines.MALFORMED_NUMBER_AFTER("\\REG:"),
            7: loglines.MALFORMED_NO_REGISTRY_ROOT("HKXX"),
            8: loglines.MALFORMED_KEY_HAS_NO_VERSION.text,
        }
        # A string as read, a number in decimal digits; nothing for binary data.
        below = {2: ("3.1", "3.2"), 3: ("7", "7.1"), 4: ("7", "8")}
        assert_failed_and_ok(run_lists(kit, not_found, found), not_found, found, malformed, below)
    finally:
        for view in ("/reg:32", "/reg:64"):
            environment.reg("delete", key, "/f", view)
