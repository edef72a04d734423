"""The installation checks: CheckPath decides whether the package is already installed,
FreeSpace whether the drive has room; every check is logged, and either list can stop the
launch. Paths are real files in the kit folder (Wine's Z: drive) or under the prefix's C:."""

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


def test_large_requirements_judged_against_the_real_free_space(kit):
    # -1 asks for 4095 MB; 4096 and 5000 MB are compared in full, without wrapping or capping.
    counts = [(None, 4095), (4096, 4096), (5000, 5000)]
    entries = ",".join("\\DRIVE_C:" + ("" if n is None else ";%d" % n) for n, _ in counts)
    write_script(kit, check_path="%s\\missing.exe" % kit.windows_path(), free_space=entries)
    free_before = free_bytes_of_c(kit)
    result = kit.run("/D")
    free_after = free_bytes_of_c(kit)
    expected = []
    for number, megabytes in counts:
        need = megabytes * MB
        # Other tests write to the same disk: skip a count whose answer the run could have seen
        # either way.
        if min(free_before, free_after) < need <= max(free_before, free_after):
            return
        written = -1 if number is None else number
        if need <= free_before:
            expected.append(loglines.DISK_SPACE_OK(len(expected), "C:", written))
        else:
            expected.append(loglines.DISK_SPACE_FAILED(len(expected), "C:", written))
            break
    if len(expected) == len(counts):
        expected.append(loglines.DISK_SPACE_COMPLETED.text)
    else:
        expected.append(loglines.INSUFFICIENT_SPACE.text)
    assert check_lines(result)[2:] == expected, (free_before, result.log)
    assert launched(kit) == (len(expected) == len(counts) + 1)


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
