"""The run log's file follows no link and no second name. A symbolic link (a Unix one, which
Wine follows as the file it names), a hard link or a dangling link planted under the log's
name, beside the kit or in the user's temporary folder, leaves what it names as it was and
creates nothing; the run then writes no log at all, anywhere, and goes on. A log of its own is
appended to byte for byte as ever."""

import os
import re

import harness
from kitrun import loglines

NT = harness.NT
section = harness.section

PRECIOUS = b"precious bytes\r\n"
EARLIER = b"an earlier run's line\r\n"

# What an attacker who can write to the folder plants under the log's name, and whether the
# file it names is there.
ATTACKS = (
    ("symbolic link", os.symlink, True),
    ("hard link", os.link, True),
    ("dangling link", os.symlink, False),
)


def use_name(kit, name):
    """A utility name of the test's own, so that no other test's run shares its log name in the
    temporary folder."""
    os.rename(kit.path(kit.exe_name), kit.path(name))
    kit.exe_name = name
    kit.write_ini(section(NT, Command=kit.child_command()))


def plant(attack, log_path, target_folder):
    """Plants the attack's link at log_path, to target.txt in target_folder; answers the target."""
    _, make, exists = attack
    target = os.path.join(target_folder, "target.txt")
    for path in (log_path, target):
        if os.path.lexists(path):
            os.remove(path)
    if exists:
        with open(target, "wb") as f:
            f.write(PRECIOUS)
    make(target, log_path)
    return target


def assert_untouched(attack, log_path, target):
    """The link is still there as planted, and what it names is as it was."""
    name, make, exists = attack
    if exists:
        with open(target, "rb") as f:
            assert f.read() == PRECIOUS, name
    else:
        assert not os.path.lexists(target), name  # a dangling link creates nothing
    if make is os.link:
        assert os.stat(log_path).st_nlink == 2 and os.path.samefile(log_path, target), name
    else:
        assert os.path.islink(log_path) and os.readlink(log_path) == target, name


def without_run_date(log_bytes):
    return re.sub(rb"Run date : [^\r]*", b"Run date : -", log_bytes)


def assert_appends_byte_for_byte(kit, log_path, run):
    """A run that writes its log into a fresh file, and one that appends to a file holding an
    earlier run's line, write the same bytes after it (the run date aside), with CR LF line
    ends. No display: without the agent window, whose closing lines may come in either order,
    two runs write the very same lines."""
    if os.path.lexists(log_path):
        os.remove(log_path)
    fresh = run()
    with open(log_path, "rb") as f:
        written = f.read()
    assert loglines.MAIN_EXIT.text.encode() in written, (fresh.output, written)
    assert written.count(b"\n") == written.count(b"\r\n"), written
    with open(log_path, "wb") as f:
        f.write(EARLIER)
    run()
    with open(log_path, "rb") as f:
        appended = f.read()
    assert appended.startswith(EARLIER), appended
    assert without_run_date(appended[len(EARLIER):]) == without_run_date(written), appended
    os.remove(log_path)


def test_a_link_beside_the_kit_is_never_written_through(kit):
    use_name(kit, "LINKKIT.EXE")
    temp_log = os.path.join(kit.environment.temp_folder(), "LINKKIT.TXT")
    elsewhere = kit.path("elsewhere")  # a folder the log must never reach
    os.makedirs(elsewhere)
    for attack in ATTACKS:
        target = plant(attack, kit.log_path(), elsewhere)
        if os.path.exists(kit.path("child.txt")):
            os.remove(kit.path("child.txt"))
        result = kit.run("/D")
        assert result.returncode == 0, attack[0]
        assert kit.child_record() is not None, attack[0]  # the run went on
        assert_untouched(attack, kit.log_path(), target)
        assert not os.path.lexists(temp_log), attack[0]  # nor a log elsewhere instead
        os.remove(kit.log_path())
    assert_appends_byte_for_byte(kit, kit.log_path(), lambda: kit.run("/D", display=False))


def test_a_link_in_the_temporary_folder_is_never_written_through(kit):
    use_name(kit, "LINKTMP.EXE")
    temp_log = os.path.join(kit.environment.temp_folder(), "LINKTMP.TXT")
    elsewhere = kit.path("elsewhere")
    os.makedirs(elsewhere)
    # The kit on read-only media, so that its log goes to the temporary folder; the child's
    # record goes to the writable folder behind the read-only view.
    record_here = {harness.RECORD_FOLDER: kit.windows_path()}
    writable = kit.folder
    try:
        with harness.read_only_view(writable) as view:
            kit.folder = view
            for attack in ATTACKS:
                target = plant(attack, temp_log, elsewhere)
                if os.path.exists(os.path.join(writable, "child.txt")):
                    os.remove(os.path.join(writable, "child.txt"))
                result = kit.run("/D", env=record_here)
                assert result.returncode == 0, attack[0]
                assert kit.child_record() is not None, attack[0]
                assert_untouched(attack, temp_log, target)
                assert not os.path.lexists(kit.log_path()), attack[0]
                os.remove(temp_log)
            assert_appends_byte_for_byte(
                kit, temp_log, lambda: kit.run("/D", display=False, env=record_here))
    finally:
        kit.folder = writable
        if os.path.lexists(temp_log):
            os.remove(temp_log)
