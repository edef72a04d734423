"""The installation checks: CheckPath decides whether the package is already installed,
FreeSpace whether the drive has room; every check is logged, and either list can stop the
launch. Paths are real files in the kit folder (Wine's Z: drive) or under the prefix's C:;
free space is judged on drives the test makes (harness: WineEnvironment.tmpfs_drive)."""

import datetime
import os
import shutil

import harness
from kitrun import loglines

MB = 1 << 20


def write_script(kit, check_path=None, free_space=None):
    # The same keys in every category's section: the tests hold whatever Wine answers.
    keys = {"Command": kit.child_command()}
    if check_path is not None:
        keys["CheckPath"] = check_path
    if free_space is not None:
        keys["FreeSpace"] = free_space
    kit.write_ini(harness.all_sections(**keys))


CHECK_OUTCOMES = (loglines.CHECK_PATH_FOUND, loglines.CHECK_PATH_FAILED, loglines.PACKAGE_INSTALLED,
                  loglines.PACKAGE_NOT_INSTALLED, loglines.DISK_SPACE_OK, loglines.DISK_SPACE_FAILED,
                  loglines.DISK_SPACE_COMPLETED, loglines.INSUFFICIENT_SPACE, loglines.CHECK_PATH_MALFORMED,
                  loglines.DISK_SPACE_MALFORMED)


def check_lines(result):
    """The lines the checks and their outcome wrote, in order."""
    return loglines.lines_of(result.log, *CHECK_OUTCOMES)


def launched(kit):
    return kit.child_record() is not None


def make_file(kit, name, size):
    kit.write(name, b"x" * size)
    return kit.windows_path(name)


def drive_c(kit):
    return os.path.join(kit.environment.prefix, "drive_c")


def free_bytes_of_c(kit):
    status = os.statvfs(drive_c(kit))
    return status.f_bavail * status.f_frsize


def test_second_of_three_path_checks_found(kit):
    missing = kit.windows_path("missing.exe")
    present = make_file(kit, "tool.exe", 10)
    also_present = make_file(kit, "other.exe", 10)
    write_script(kit, check_path="%s,%s,%s" % (missing, present, also_present))
    result = kit.run("/D")
    assert result.returncode == 0
    loglines.same_lines(check_lines(result), [
        loglines.CHECK_PATH_FAILED(0, missing, -1),
        loglines.CHECK_PATH_FOUND(1, present, -1),
        loglines.PACKAGE_INSTALLED.text,
    ], result.log)
    assert not [m for m in loglines.CHECK_PATH_FAILED.find(result.log) if m.group(1) == "2"]
    assert not launched(kit)


def test_size_mismatch_alone_lets_the_launch_go_ahead(kit):
    tool = make_file(kit, "tool.exe", 512)
    write_script(kit, check_path="%s;513" % tool)
    result = kit.run("/D")
    loglines.same_lines(check_lines(result), [
        loglines.CHECK_PATH_FAILED(0, tool, 513),
        loglines.PACKAGE_NOT_INSTALLED.text,
        loglines.DISK_SPACE_COMPLETED.text,
    ], result.log)
    assert launched(kit)


def test_program_files_and_date_offset_tokens(kit):
    # A 32-bit program's Program Files folder on 64-bit Windows is "Program Files (x86)".
    program_files = kit.environment.program_files()
    vendor = "ChecksE2E-" + os.path.basename(kit.folder)
    folder = os.path.join(program_files, vendor)
    os.makedirs(folder)
    try:
        before = datetime.date.today()
        for day in (before, before + datetime.timedelta(days=1)):  # a run across midnight
            yesterday = day - datetime.timedelta(days=1)
            with open(os.path.join(folder, "log%s.txt" % yesterday.strftime("%Y%m%d")), "wb") as f:
                f.write(b"1234")
        with open(os.path.join(folder, "tool.exe"), "wb") as f:
            f.write(b"1")
        # Another spelling of the token is looked up but not replaced: the literal path is
        # tested and not found.
        mixed = "$ProgFiles$\\%s\\tool.exe" % vendor
        dated = "$PROGFILES$\\%s\\log$YYYYMMDD(-1)$.txt" % vendor
        write_script(kit, check_path="%s,%s;4" % (mixed, dated))
        result = kit.run("/D")
        loglines.same_lines(check_lines(result), [
            loglines.CHECK_PATH_FAILED(0, mixed, -1),
            loglines.CHECK_PATH_FOUND(1, dated, 4),
            loglines.PACKAGE_INSTALLED.text,
        ], result.log)
        assert not launched(kit)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_date_offset_token_of_tomorrow_is_not_yesterday(kit):
    today = datetime.date.today()
    yesterday = today - datetime.timedelta(days=1)
    make_file(kit, "log%s.txt" % yesterday.strftime("%Y%m%d"), 1)
    dated = kit.windows_path("log$YYYYMMDD(+1)$.txt")
    write_script(kit, check_path=dated)
    result = kit.run("/D")
    assert check_lines(result)[0] == loglines.CHECK_PATH_FAILED(0, dated, -1), result.log
    assert launched(kit)


def test_environment_reference_in_a_check_path(kit):
    make_file(kit, "tool.exe", 3)
    entry = "%CHECKS_E2E_KIT%\\tool.exe;3"
    write_script(kit, check_path=entry)
    result = kit.run("/D", env={"CHECKS_E2E_KIT": kit.windows_path()})
    loglines.same_lines(check_lines(result), [
        loglines.CHECK_PATH_FOUND(0, "%CHECKS_E2E_KIT%\\tool.exe", 3),
        loglines.PACKAGE_INSTALLED.text,
    ], result.log)
    assert not launched(kit)


# A path check whose expansion would not fit 1000 bytes cannot show its rule end to end: every
# such path is also longer than the 260 characters Windows file names may have, so it is not
# found cut or whole. The unit tests and the Win32 tests hold that rule; the drive entries of
# test_faults.py show it end to end, where only the first character counts.


def test_drive_that_cannot_be_asked_fails(kit):
    write_script(kit, free_space="\\DRIVE_1:;1")
    result = kit.run("/D")
    loglines.same_lines(check_lines(result), [
        loglines.PACKAGE_NOT_INSTALLED.text,
        loglines.DISK_SPACE_FAILED(0, "1:", 1),
        loglines.INSUFFICIENT_SPACE.text,
    ], result.log)
    assert not launched(kit)


def test_free_space_entry_without_the_prefix_is_a_path_check(kit):
    tool = make_file(kit, "tool.exe", 3)
    write_script(kit, free_space="%s;3" % tool)
    result = kit.run("/D")
    loglines.same_lines(check_lines(result), [
        loglines.PACKAGE_NOT_INSTALLED.text,
        loglines.DISK_SPACE_OK(0, tool, 3),
        loglines.DISK_SPACE_COMPLETED.text,
    ], result.log)
    assert launched(kit)


def test_check_path_entry_with_the_prefix_is_a_drive_check(kit):
    write_script(kit, check_path="\\DRIVE_C:;1")
    result = kit.run("/D")
    loglines.same_lines(check_lines(result), [
        loglines.CHECK_PATH_FOUND(0, "C:", 1),
        loglines.PACKAGE_INSTALLED.text,
    ], result.log)
    assert not launched(kit)


# Drives the test controls, each an empty tmpfs as big as it says, and the FreeSpace counts
# asked of it in order (None: an entry without a count, 4095 MB). Every count is compared in
# full 64 bits with what the drive really has: 4096 MB and more neither wrap at 4 GB nor are cut
# to 4095 MB, and a drive beyond 4 GB reports all it has.
LARGE_REQUIREMENTS = [
    (4096, [None, 4096, 4097]),  # 4 GB free: 4097 MB cut to 32 bits would ask 1 MB
    (5000, [5000, 5001]),  # 5000 MB free: a 32-bit answer would tell 904 MB
    (16, [16, 4096]),  # 16 MB free: 4096 MB cut to 32 bits would ask nothing
]


def test_large_requirements_judged_against_the_drives_free_space(kit):
    missing = "%s\\missing.exe" % kit.windows_path()
    for size, counts in LARGE_REQUIREMENTS:
        for leftover in (kit.log_path(), kit.path("child.txt")):
            if os.path.exists(leftover):
                os.remove(leftover)
        with kit.environment.tmpfs_drive(size) as (drive, folder):
            status = os.statvfs(folder)
            free = status.f_bavail * status.f_frsize
            assert free == size * MB, (size, free)  # the drive has what the case is made for
            entries = ",".join("\\DRIVE_" + drive + ("" if number is None else ";%d" % number)
                               for number in counts)
            write_script(kit, check_path=missing, free_space=entries)
            result = kit.run("/D")
        expected, completed = [], True
        for number in counts:
            written = -1 if number is None else number
            if (4095 if number is None else number) * MB <= free:
                expected.append(loglines.DISK_SPACE_OK(len(expected), drive, written))
            else:
                expected.append(loglines.DISK_SPACE_FAILED(len(expected), drive, written))
                completed = False
                break
        expected.append(loglines.DISK_SPACE_COMPLETED.text if completed else loglines.INSUFFICIENT_SPACE.text)
        assert check_lines(result) == [loglines.CHECK_PATH_FAILED(0, missing, -1),
                                       loglines.PACKAGE_NOT_INSTALLED.text] + expected, (size, result.log)
        assert launched(kit) == completed, (size, result.log)


def test_both_lists_empty(kit):
    write_script(kit)
    result = kit.run("/D")
    assert loglines.block(loglines.PACKAGE_NOT_INSTALLED.text, loglines.DISK_SPACE_COMPLETED.text) in result.log
    loglines.same_lines(check_lines(result), [
        loglines.PACKAGE_NOT_INSTALLED.text,
        loglines.DISK_SPACE_COMPLETED.text,
    ], result.log)
    assert launched(kit)


def test_lists_of_only_separators_and_empty_entries(kit):
    write_script(kit, check_path=",, ;5 ,\\DRIVE_;3", free_space="  ,\\drive_ ,")
    result = kit.run("/D")
    loglines.same_lines(check_lines(result), [
        loglines.PACKAGE_NOT_INSTALLED.text,
        loglines.DISK_SPACE_COMPLETED.text,
    ], result.log)
    assert launched(kit)
