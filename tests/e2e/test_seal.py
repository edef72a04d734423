"""Sealed kits. The seal block in the built SETUP.EXE, read from the file as a sealing tool
reads it: its marker appears exactly once in the image, the whole block lies in initialised
read-only data that Windows maps, and it is empty (version 0, the block size, no entries,
zeros). Kits sealed with `kitcheck --seal` and run under Wine: a sealed kit runs exactly as the
same kit unsealed; a changed, deleted or added file, a replaced INI, a damaged block, a block
of an unknown version or a sealed file another program holds open for writing stops a sealed
SETUP.EXE before it launches anything (its log line, its message box seen by the box closer;
EnableDebug of the changed INI is not obeyed), while an unsealed one with the same
edits runs as ever; sealing changes nothing outside the block, and KITCHECK.EXE writes the
same bytes as the native kitcheck; it refuses a kit with errors and a signed SETUP.EXE; a
sealed then signed SETUP.EXE verifies with osslsigncode and still refuses a changed INI.
Published kits hold the same files throughout a run, so one sealed SETUP.EXE serves them.
A sealed run reads the very files it checked: an INI planted in other letter case under the
name the run reads is refused (unsealed, it runs), the INI, a sealed lookup file and the kit
folder cannot be written, renamed or deleted while a sealed run goes on (unsealed, they can).
No logged text carries a line break: CR and LF of kit texts are written <CR> and <LF>.
What an attacker who may write the kit's folders does during a sealed run (ATTACKER.EXE): a
folder above the kit cannot be renamed away and replaced; a kit folder replaced where no hold
stops it (here from outside Wine) stops the run before its launch; a kit folder someone holds
with delete access stops it at its start, with exit code 323 under /Q. A UTF-16 INI in code
page 1251 gives the same command and box sealed as unsealed."""

import hashlib
import os
import re
import shutil
import struct
import subprocess
import threading
import time

import harness
from kitrun import loglines
import test_kitcheck
import test_kitfolders
import test_signing

# The block's layout, read from identity/.
import sealblock
from sealblock import BLOCK_SIZE, MARKER, VERSION

IMAGE_SCN_CNT_INITIALIZED_DATA = 0x00000040
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_READ = 0x40000000
IMAGE_SCN_MEM_WRITE = 0x80000000


def pe_sections(image):
    """(name, file offset, bytes mapped from the file, characteristics) of each section."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    assert image[pe:pe + 4] == b"PE\0\0"
    count, = struct.unpack_from("<H", image, pe + 6)
    optional_size, = struct.unpack_from("<H", image, pe + 20)
    table = pe + 24 + optional_size
    sections = []
    for i in range(count):
        entry = table + 40 * i
        name = image[entry:entry + 8].rstrip(b"\0").decode("latin-1")
        virtual_size, _, raw_size, raw_offset = struct.unpack_from("<IIII", image, entry + 8)
        characteristics, = struct.unpack_from("<I", image, entry + 36)
        sections.append((name, raw_offset, min(virtual_size, raw_size), characteristics))
    return sections


def test_seal_block_is_found_once_in_read_only_data(kit):
    with open(kit.path(kit.exe_name), "rb") as f:
        image = f.read()
    assert image.count(MARKER) == 1, image.count(MARKER)
    offset = image.find(MARKER)

    holding = [s for s in pe_sections(image) if s[1] <= offset and offset + BLOCK_SIZE <= s[1] + s[2]]
    assert len(holding) == 1, (hex(offset), pe_sections(image))
    name, _, _, characteristics = holding[0]
    assert characteristics & IMAGE_SCN_CNT_INITIALIZED_DATA, name
    assert characteristics & IMAGE_SCN_MEM_READ, name
    assert not characteristics & (IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE), (name, hex(characteristics))

    block = image[offset:offset + BLOCK_SIZE]
    assert sealblock.header(block) == (0, BLOCK_SIZE, 0)
    assert block[sealblock.COUNT_OFFSET:] == bytes(BLOCK_SIZE - sealblock.COUNT_OFFSET)


# ----- sealed kits under Wine

TITLE = "Orvanex - SETUP.EXE"  # the default title, which the broken seal's box carries
BOX_TEXT = ("This kit has been changed since it was published, so nothing has been started.\n\n"
            "Please get the kit again from its publisher.")
GERMAN_LKP = '46BDA767 0 "5.00 FT2" "5.00 FT2 (deutsch)"\r\n'


def run_kitcheck(kit, *arguments):
    return subprocess.run([test_kitcheck.native_kitcheck(), "--exe", kit.exe_name] + list(arguments)
                          + [kit.folder], capture_output=True, text=True, timeout=120)


def seal(kit):
    result = run_kitcheck(kit, "--seal")
    assert result.returncode == 0, (result.returncode, result.stdout, result.stderr)
    return result.stdout


def publish(kit):
    """A kit as its author ships it: every category launches the test child, and a German
    lookup file translates the banner's version text."""
    kit.write_ini(harness.all_sections(Command=kit.child_command()))
    kit.write("RuzIreDE.LKP", GERMAN_LKP)


def comparable(log):
    """A run log as two runs of one kit must agree on it: the lines in order, without the agent
    window's and "Waiting..." (their places depend on threads and timing) and without the run
    date; and all its lines but "Waiting..." as a sorted list."""
    lines = re.sub(r"Run date : [^\n]*", "Run date : -", log).split("\n")
    return ([line for line in lines if line not in test_kitfolders.AGENT_LINES + (loglines.WAITING.text,)
             and not line.startswith(loglines.AGENT_MESSAGE.prefix)],
            sorted(line for line in lines if line != loglines.WAITING.text))


def test_sealing_changes_only_the_block(kit):
    publish(kit)
    with open(kit.path(kit.exe_name), "rb") as f:
        before = f.read()
    out = seal(kit)
    with open(kit.path(kit.exe_name), "rb") as f:
        after = f.read()
    offset = before.find(MARKER)
    assert len(after) == len(before)
    assert after[:offset] == before[:offset]
    assert after[offset + BLOCK_SIZE:] == before[offset + BLOCK_SIZE:]
    block = after[offset:offset + BLOCK_SIZE]
    assert sealblock.header(block) == (VERSION, BLOCK_SIZE, 2), block[:40]
    # The INI first, then the lookup file: name, size and SHA-256 of each, zeros after them.
    entries, at = sealblock.entries(block)
    assert entries == [(name, len(kit.read(name)), hashlib.sha256(kit.read(name)).digest())
                       for name in ("SETUP.INI", "RuzIreDE.LKP")], entries
    assert block[at:] == bytes(BLOCK_SIZE - at)
    # What it sealed, file by file.
    assert "SETUP.INI" in out and "RuzIreDE.LKP" in out, out


def test_a_sealed_kit_runs_exactly_as_unsealed(kit):
    publish(kit)
    unsealed = kit.run("/D")
    unsealed_record = kit.child_record()
    os.remove(kit.log_path())
    os.remove(kit.path("child.txt"))
    seal(kit)
    sealed = kit.run("/D")
    assert sealed.returncode == 0
    assert "(5.00 FT2 (deutsch))" in sealed.log, sealed.log  # the sealed lookup file is read
    assert comparable(sealed.log) == comparable(unsealed.log), (unsealed.log, sealed.log)
    record = kit.child_record()
    assert record is not None, sealed.log
    assert record == unsealed_record


# Edits of a published kit: (what, edit, the file and reason SETUP.EXE names).
def _change_one_byte_of_the_ini(kit):
    data = bytearray(kit.read(kit.base_name + ".INI"))
    at = data.index(b"sleep=0")
    data[at + 6] = ord("1")
    kit.write(kit.base_name + ".INI", bytes(data))


EDITS = [
    ("one byte changed in SETUP.INI", _change_one_byte_of_the_ini,
     "SETUP.INI " + loglines.SEAL_CHANGED_CONTENT),
    ("a lookup file changed", lambda kit: kit.write("RuzIreDE.LKP", GERMAN_LKP.replace("deutsch", "Deutsch")),
     "RuzIreDE.LKP " + loglines.SEAL_CHANGED_CONTENT),
    ("a lookup file deleted", lambda kit: os.remove(kit.path("RuzIreDE.LKP")),
     "RuzIreDE.LKP " + loglines.SEAL_MISSING),
    ("a lookup file added", lambda kit: kit.write("RuzIreFR.LKP", ""),
     "RuzIreFR.LKP " + loglines.SEAL_NOT_NAMED),
    ("SETUP.INI replaced", lambda kit: kit.write_ini(harness.all_sections(
        Command=kit.child_command(record="planted.txt"), Visible="No")),
     "SETUP.INI " + loglines.SEAL_CHANGED_SIZE),
]


def published_kit(kit, name, sealed=False):
    """A new published kit beside `kit`; `sealed`: with the run's sealed SETUP.EXE."""
    published = kit.environment.new_kit("%s-%s" % (os.path.basename(kit.folder), name))
    publish(published)
    if sealed:
        shutil.copy(sealed_setup(kit.environment), published.path(published.exe_name))
    return published


_shared_lock = threading.Lock()
_sealed_setups = {}
_signing_materials = {}


def sealed_setup(environment):
    """The SETUP.EXE of a published kit sealed once per test run: every published kit of a run
    holds the same files (the child's path is the run's), so it serves them all."""
    with _shared_lock:
        if environment not in _sealed_setups:
            kit = environment.new_kit("test_seal-sealed-once")
            publish(kit)
            seal(kit)
            _sealed_setups[environment] = kit.path(kit.exe_name)
        return _sealed_setups[environment]


def signing_material(environment):
    """A throwaway code-signing certificate and key, made once per test run."""
    with _shared_lock:
        if environment not in _signing_materials:
            _signing_materials[environment] = test_signing.Material(
                os.path.join(environment.root, "seal-signing"))
        return _signing_materials[environment]


def sign_in_place(kit):
    """Signs the kit's SETUP.EXE as scripts/sign.sh does for a kit author; answers the
    signing material."""
    material = signing_material(kit.environment)
    material.sign(["--cert", "author.pem", "--key", "author.key", "--url", test_signing.URL,
                   kit.path(kit.exe_name)])
    return material


def assert_box_shown(kit, result, what=""):
    box = kit.read("closebox.txt")
    assert box is not None, (what, result.log)
    assert box.decode("latin-1").replace("\r\n", "\n") == "title=%s\ntext=%s\n" % (TITLE, BOX_TEXT), \
        (what, box)


def test_an_edited_sealed_kit_launches_nothing_and_says_why(kit):
    for number, (what, edit, fault) in enumerate(EDITS):
        edited = published_kit(kit, "edit-%d" % number, sealed=True)
        edit(edited)
        result = edited.run("/D", close_box=TITLE)
        assert result.returncode == 0, what
        lines = result.lines()
        assert loglines.KIT_SEAL_BROKEN(fault) in lines, (what, result.log)
        assert "(5.00 FT2)" in result.log, (what, result.log)  # no lookup file was read
        for absent in (loglines.OPERATING_SYSTEM.prefix, loglines.LAUNCHING.prefix, loglines.AGENT_LOOP_STARTED.text):
            assert absent not in result.log, (what, absent, result.log)
        loglines.same_lines(lines[-3:], [loglines.MAIN_EXIT.text, "", ""], (what, result.log))
        assert edited.child_record() is None and edited.child_record("planted.txt") is None, what
        assert_box_shown(edited, result, what)


def test_an_unsealed_kit_with_the_same_edits_runs_as_ever(kit):
    for number, (what, edit, _) in enumerate(EDITS):
        edited = published_kit(kit, "edit-%d" % number)
        edit(edited)
        result = edited.run("/D")
        assert result.returncode == 0, what
        assert loglines.KIT_SEAL_BROKEN.prefix not in result.log, (what, result.log)
        record = "planted.txt" if what == "SETUP.INI replaced" else "child.txt"
        assert loglines.LAUNCHING.prefix in result.log, (what, result.log)
        assert edited.child_record(record) is not None, (what, result.log)
        assert edited.read("closebox.txt") is None, what


# EnableDebug of a kit that is no longer the published one is not trusted: only /D logs.
def test_a_broken_seal_ignores_enable_debug(kit):
    kit = published_kit(kit, "debug", sealed=True)
    kit.write_ini("[Control]\nEnableDebug=Yes\n" + harness.all_sections(Command=kit.child_command()))
    result = kit.run("", close_box=TITLE)
    assert result.returncode == 0
    assert not os.path.exists(kit.log_path()), result.log
    assert kit.child_record() is None
    assert_box_shown(kit, result)


# A sealed SETUP.EXE whose block was changed after sealing: (what, the block's offset of the
# change, the bytes written there, the fault SETUP.EXE names).
DAMAGES = [
    ("a byte past the entries", BLOCK_SIZE - 1, b"\x01", loglines.SEAL_PROGRAM_CORRUPT),
    ("a version this SETUP.EXE does not know", sealblock.VERSION_OFFSET, struct.pack("<I", VERSION + 1),
     loglines.SEAL_PROGRAM_UNKNOWN_VERSION),
]


def test_a_damaged_seal_block_launches_nothing(kit):
    for number, (what, at, data, fault) in enumerate(DAMAGES):
        damaged = published_kit(kit, "damaged-%d" % number, sealed=True)
        with open(damaged.path(damaged.exe_name), "r+b") as f:
            f.seek(f.read().find(MARKER) + at)
            f.write(data)
        result = damaged.run("/D", close_box=TITLE)
        assert loglines.KIT_SEAL_BROKEN("SETUP.EXE" + fault) in result.lines(), (what, result.log)
        assert damaged.child_record() is None, what
        assert_box_shown(damaged, result, what)


def assert_sealing_refused(kit, reason):
    """kitcheck --seal exits 1, says why, and leaves SETUP.EXE as it was."""
    with open(kit.path(kit.exe_name), "rb") as f:
        before = f.read()
    result = run_kitcheck(kit, "--seal")
    assert result.returncode == 1, (result.stdout, result.stderr)
    assert reason in result.stderr, result.stderr
    with open(kit.path(kit.exe_name), "rb") as f:
        assert f.read() == before


def test_sealing_refuses_a_kit_with_errors_and_a_signed_setup(kit):
    kit.write_ini("[Windows NT-Privileged]\nCommand=tool.exe\n")  # a name no machine reads
    assert_sealing_refused(kit, "not sealed: the kit has errors")
    publish(kit)
    sign_in_place(kit)
    assert_sealing_refused(kit, "already signed")


def test_a_sealed_then_signed_setup_verifies_and_runs(kit):
    publish(kit)
    seal(kit)
    material = sign_in_place(kit)
    test_signing.assert_verified(material, kit.path(kit.exe_name), "sealed, then signed")
    result = kit.run("/D")
    assert loglines.KIT_SEAL_BROKEN.prefix not in result.log, result.log
    assert kit.child_record() is not None, result.log
    # The signed file keeps the seal, and a changed INI still stops it.
    _change_one_byte_of_the_ini(kit)
    os.remove(kit.path("child.txt"))
    result = kit.run("/D", close_box=TITLE)
    assert loglines.KIT_SEAL_BROKEN("SETUP.INI " + loglines.SEAL_CHANGED_CONTENT) in result.lines(), result.log
    assert kit.child_record() is None
    assert_box_shown(kit, result)


# Build servers of either kind seal alike: KITCHECK.EXE under Wine writes the very bytes the
# native kitcheck writes.
def test_windows_kitcheck_seals_as_the_native_one_does(kit):
    publish(kit)
    seal(kit)
    windows = published_kit(kit, "windows")
    program = os.path.join(kit.environment.build_dir, "kitcheck", "KITCHECK.EXE")
    completed = subprocess.run(["wine", program, "--seal", windows.windows_path()],
                               env=kit.environment.env, capture_output=True, timeout=300)
    assert completed.returncode == 0, completed.stdout.decode("latin-1") + completed.stderr.decode("latin-1")
    assert b"sealed now with 2 files; the seal matches the kit" in completed.stdout, completed.stdout
    with open(os.path.join(kit.environment.build_dir, "launch", "SETUP.EXE"), "rb") as f:
        assert windows.read(windows.exe_name) != f.read()
    assert windows.read(windows.exe_name) == kit.read(kit.exe_name)


# A SETUP.EXE shared with another kit by a hard link is refused by KITCHECK.EXE too (Windows
# counts the file's names), and neither kit changes.
def test_windows_kitcheck_refuses_a_setup_shared_by_a_hard_link(kit):
    publish(kit)
    shared = published_kit(kit, "shared")
    os.remove(kit.path(kit.exe_name))
    os.link(shared.path(shared.exe_name), kit.path(kit.exe_name))
    before = {name: kit.read(name) for name in os.listdir(kit.folder)}
    other_before = {name: shared.read(name) for name in os.listdir(shared.folder)}
    program = os.path.join(kit.environment.build_dir, "kitcheck", "KITCHECK.EXE")
    completed = subprocess.run(["wine", program, "--seal", kit.windows_path()],
                               env=kit.environment.env, capture_output=True, timeout=300)
    assert completed.returncode == 1, completed.stdout.decode("latin-1")
    assert b"not sealed: a file with more than one hard link" in completed.stderr, completed.stderr
    assert {name: kit.read(name) for name in os.listdir(kit.folder)} == before
    assert {name: shared.read(name) for name in os.listdir(shared.folder)} == other_before


# ----- a sealed run reads the very files it checked

# A planted INI in other letter case beside a sealed kit: (what, the name SETUP.EXE is started
# under, whether the file itself is renamed to it, the planted INI). Wine, like case-sensitive
# folders and shares, prefers the name in exact case, so each would be what the run reads.
PLANTED_NAMES = [
    ("setup.INI planted, started as setup.exe", "setup.exe", False, "setup.INI"),
    ("SETUP.EXE renamed Setup.exe beside a planted Setup.INI", "Setup.exe", True, "Setup.INI"),
]


def planted_kit(kit, number, sealed):
    """A published kit (sealed and signed, or not) with the planted INI of PLANTED_NAMES[number]
    beside SETUP.INI, set to be started under the planted name; answers the kit and the
    signing material (None unsealed)."""
    what, started_as, renamed, planted = PLANTED_NAMES[number]
    attacked = kit.environment.new_kit("%s-planted-%d-%s" % (os.path.basename(kit.folder), number,
                                                             "sealed" if sealed else "unsealed"))
    publish(attacked)
    material = None
    if sealed:
        seal(attacked)
        material = sign_in_place(attacked)
    attacked.write(planted, harness.all_sections(Command=attacked.child_command(record="planted.txt")))
    if renamed:
        os.rename(attacked.path(attacked.exe_name), attacked.path(started_as))
    attacked.exe_name = started_as  # also the log's base name
    return attacked, material


def test_planted_ini_names_run_unsealed_and_are_refused_sealed(kit):
    for number, (what, started_as, renamed, planted) in enumerate(PLANTED_NAMES):
        # Unsealed, the planted INI is the one read: the attack is live under this Wine.
        attacked, _ = planted_kit(kit, number, sealed=False)
        result = attacked.run("/D")
        assert attacked.child_record("planted.txt") is not None, (what, result.log)

        attacked, material = planted_kit(kit, number, sealed=True)
        test_signing.assert_verified(material, attacked.path(
            started_as if renamed else "SETUP.EXE"), what)
        title = "Orvanex - " + started_as
        result = attacked.run("/D", close_box=title)
        assert result.returncode == 0, what
        faults = [match.group(1) for match in loglines.KIT_SEAL_BROKEN.find(result.log)]
        assert faults in ([planted + " " + loglines.SEAL_CHANGED_SIZE],
                          [planted + " " + loglines.SEAL_CHANGED_CONTENT]), (what, result.log)
        for absent in (loglines.OPERATING_SYSTEM.prefix, loglines.LAUNCHING.prefix, loglines.AGENT_LOOP_STARTED.text):
            assert absent not in result.log, (what, absent, result.log)
        assert attacked.child_record("planted.txt") is None and attacked.child_record() is None, what
        box = attacked.read("closebox.txt")
        assert box is not None, (what, result.log)
        assert box.decode("latin-1").replace("\r\n", "\n") == "title=%s\ntext=%s\n" % (title, BOX_TEXT), \
            (what, box)


# What the launched program tries while the run waits for it: write, rename and delete the INI
# and a lookup file. ERROR_SHARING_VIOLATION is 32.
HELD = ("SETUP.INI", "RuzIreDE.LKP")
REFUSED = "write:32,rename:32,delete:32"


def held_kit(kit, sealed, ini):
    held = kit.environment.new_kit("%s-%s" % (os.path.basename(kit.folder),
                                              "sealed" if sealed else "unsealed"))
    held.write_ini(ini(held))
    held.write("RuzIreDE.LKP", GERMAN_LKP)
    if sealed:
        seal(held)
    return held


def test_a_sealed_run_holds_its_files_while_it_waits(kit):
    for sealed in (True, False):
        held = held_kit(kit, sealed, lambda k: harness.all_sections(Command=k.child_command(touch=HELD)))
        before = {name: held.read(name) for name in HELD}
        result = held.run("/D")
        assert loglines.KIT_SEAL_BROKEN.prefix not in result.log, result.log
        assert "(5.00 FT2 (deutsch))" in result.log, result.log  # the held lookup file was read
        record = held.child_record()
        assert record is not None, result.log
        for name in HELD:
            if sealed:
                assert record["touch:" + name] == REFUSED, (name, record)
                assert held.read(name) == before[name], name
            else:
                # An unsealed run holds nothing: the same program may do all of it.
                assert record["touch:" + name] == "write:ok,rename:ok,delete:ok", (name, record)
                assert held.read(name) is None, name


# The kit folder, from the seal check on. While the program runs, the run's current folder is
# the kit folder, and a current folder is never shared for deletion, so the folder cannot be
# renamed then, sealed or not. Before that, while a message box shows, SETUP.EXE started from
# another folder holds nothing there but what the seal holds: a program started from outside
# the kit (the probe of the box closer) tries to rename the folder and the files then.
def test_a_sealed_run_holds_its_folder_from_the_check_on(kit):
    title = "Hold test"
    for sealed in (True, False):
        held = held_kit(kit, sealed, lambda k: harness.all_sections(
            Command=k.child_command(), MessageTitle=title, MessageText="The kit is held"))
        environment = held.run_environment()
        outside = held.environment.root
        probe = held.child_command(record="probe.txt", touch=(".",) + HELD)
        with held.environment.box_lock(title):
            helper = subprocess.Popen(
                [held.environment.loader, held.environment.program("CLOSEBOX.EXE"), title,
                 held.windows_path("closebox.txt"), "60000", probe],
                cwd=outside, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            run = subprocess.run([held.environment.loader, held.path(held.exe_name), "/D"],
                                 cwd=outside, env=environment, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, timeout=120)
            helper.wait(timeout=60)
        log = (held.read("SETUP.TXT") or b"").decode("latin-1")
        assert run.returncode == 0 and loglines.KIT_SEAL_BROKEN.prefix not in log, log
        assert held.read("closebox.txt") is not None, log
        record = held.child_record("probe.txt")
        assert record is not None, log
        if sealed:
            assert record["touch:."] == "folder-rename:32", record
            for name in HELD:
                assert record["touch:" + name] == REFUSED, (name, record)
        else:
            assert record["touch:."] == "folder-rename:ok", record
            for name in HELD:
                assert record["touch:" + name] == "write:ok,rename:ok,delete:ok", (name, record)


# A sealed file that another program has open for writing when the run starts: the run opens
# its files without sharing writes, which a handle that may write already there refuses, so the
# file cannot be read, and the run launches nothing.
def test_a_sealed_file_open_for_writing_elsewhere_cannot_be_read(kit):
    for name in HELD:
        held = published_kit(kit, "open-" + name.split(".")[0], sealed=True)
        holder = held.start_program("CHILD.EXE", "record=holder.txt", "sleep=120000", "hold=" + name)
        try:
            record = held.wait_for_record("hold:" + name, record="holder.txt", timeout=60)
            assert record is not None and record["hold:" + name] == "ok", (name, record)
            result = held.run("/D", close_box=TITLE)
        finally:
            held.stop_program(holder)
        assert loglines.KIT_SEAL_BROKEN(name + " " + loglines.SEAL_UNREADABLE) in result.lines(), (name, result.log)
        assert held.child_record() is None, name
        assert_box_shown(held, result, name)


# ----- no logged text carries a line break

def test_line_breaks_of_kit_texts_are_marked_in_the_log(kit):
    kit.write_ini(harness.all_sections(Command=kit.child_command() + " note=%E2E_BREAK%"))
    kit.write("RuzIreDE.LKP", '46BDA767 0 "5.00 FT2" "5.00\\r\\nKit seal broken: translation"\r\n')
    result = kit.run(wine_args=["/D", "x\r\nKit seal broken: argument"],
                     env={"E2E_BREAK": "y\r\nKit seal broken: variable"})
    assert kit.child_record() is not None, result.log
    lines = result.lines()
    assert not [line for line in lines if line.startswith(loglines.KIT_SEAL_BROKEN.prefix)], result.log
    loglines.same_lines([m.group(1) for m in loglines.BANNER_VERSION.find(result.log)],
                        ["5.00<CR><LF>Kit seal broken: translation"], result.log)
    command_line = [line for line in lines if line.startswith(loglines.COMMAND_LINE("/D "))]
    assert len(command_line) == 1 and \
        '"x<CR><LF>Kit seal broken: argument"' in command_line[0], result.log
    launching = [line for line in lines if line.startswith(loglines.LAUNCHING.prefix)]
    assert len(launching) == 1 and launching[0].endswith(
        " note=y<CR><LF>Kit seal broken: variable"), result.log
    # Every CR and LF left in the file ends a line.
    assert b"\r" not in result.log_bytes.replace(b"\r\n", b""), result.log_bytes
    assert b"\n" not in result.log_bytes.replace(b"\r\n", b""), result.log_bytes


# ----- a sealed run obeys only the bytes it hashed, whatever happens to its folders

def nested_kit(kit, title):
    """A sealed kit two folders below the test's own (<test kit>/nest/p/kit) whose sections show
    a box titled `title`, then launch the child; beside p, the folder "planted" holds a kit/SETUP.INI
    whose sections launch the child recording planted.txt. Answers the kit and the nest folder."""
    nest = kit.path("nest")
    os.makedirs(os.path.join(nest, "p", "kit"))
    os.makedirs(os.path.join(nest, "planted", "kit"))
    sealed = harness.Kit(kit.environment, os.path.join(nest, "p", "kit"))
    sealed.write_ini(harness.all_sections(Command=sealed.child_command(), MessageTitle=title,
                                          MessageText="The kit is held"))
    seal(sealed)
    planted = harness.Kit(kit.environment, os.path.join(nest, "planted", "kit"), utility=False)
    planted.write_ini(harness.all_sections(Command=sealed.child_command(record="planted.txt")))
    return sealed, nest


def start_closer(environment, title, record, cwd, env, probe=None):
    """The box closer for `title`, recording into `record` (a host path); with `probe`, the
    program it starts while the box is up and waits for before closing it."""
    return subprocess.Popen(
        [environment.loader, environment.program("CLOSEBOX.EXE"), title, environment.windows_path(record),
         "60000"] + ([probe] if probe else []),
        cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_for(path, seconds=60):
    """Waits for a record to be written: the file there, and its first line ended."""
    deadline = time.monotonic() + seconds
    while True:
        if os.path.exists(path):
            with open(path, "rb") as f:
                if b"\n" in f.read():
                    return
        assert time.monotonic() < deadline, "%s never appeared" % path
        time.sleep(0.05)


def records_anywhere(nest, name):
    """Every `name` the child wrote in a kit folder below `nest`, wherever it has gone since."""
    return [folder for folder in ("p", "p-away", "planted")
            if os.path.exists(os.path.join(nest, folder, "kit", name))]


# While the box shows, an attacker renames the folder above the kit folder away and puts a
# folder holding another SETUP.INI in its place: the run holds every folder of its path, so the
# rename is refused, and the run launches the command it sealed.
def test_a_sealed_run_keeps_the_folders_above_its_kit(kit):
    title = "Parent rename test"
    sealed, nest = nested_kit(kit, title)
    environment = kit.environment
    attack = os.path.join(nest, "attack.txt")
    probe = "%s swap %s %s %s" % (  # CLOSEBOX takes the probe's command line unquoted
        environment.program_windows_path("ATTACKER.EXE"), environment.windows_path(os.path.join(nest, "p")),
        environment.windows_path(os.path.join(nest, "planted")), environment.windows_path(attack))
    env = sealed.run_environment()
    with environment.box_lock(title), environment.box_lock(TITLE):
        closer = start_closer(environment, title, os.path.join(nest, "closebox.txt"), nest, env, probe)
        # Should the rename go through, the seal's box must not keep the run waiting.
        seal_closer = start_closer(environment, TITLE, os.path.join(nest, "sealbox.txt"), nest, env)
        run = subprocess.run([environment.loader, sealed.path(sealed.exe_name), "/D"], cwd=nest, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        closer.wait(timeout=60)
        seal_closer.kill()
        seal_closer.wait()
    with open(attack) as f:
        assert f.read().split() == ["rename=32"], "the rename went through"
    log = (sealed.read("SETUP.TXT") or b"").decode("latin-1")
    assert run.returncode == 0 and loglines.KIT_SEAL_BROKEN.prefix not in log, log
    assert records_anywhere(nest, "child.txt") == ["p"], log
    assert records_anywhere(nest, "planted.txt") == [], log


# Where no hold can stop it (a junction on the path retargeted, on Windows; here a rename
# outside Wine, which sees no share mode), the folder above the kit is swapped while the box
# shows: the run sees that its kit folder's path names another folder and launches nothing.
def test_a_kit_folder_replaced_under_a_sealed_run_launches_nothing(kit):
    title = "Replaced folder test"
    sealed, nest = nested_kit(kit, title)
    environment = kit.environment
    go = os.path.join(nest, "go")
    probe = "%s wait %s 60000" % (environment.program_windows_path("ATTACKER.EXE"), environment.windows_path(go))
    env = sealed.run_environment()
    with environment.box_lock(title), environment.box_lock(TITLE):
        closer = start_closer(environment, title, os.path.join(nest, "closebox.txt"), nest, env, probe)
        seal_closer = start_closer(environment, TITLE, os.path.join(nest, "sealbox.txt"), nest, env)
        run = subprocess.Popen([environment.loader, sealed.path(sealed.exe_name), "/D"], cwd=nest, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(os.path.join(nest, "closebox.txt"))  # the box is up, the probe waits
            os.rename(os.path.join(nest, "p"), os.path.join(nest, "p-away"))
            os.rename(os.path.join(nest, "planted"), os.path.join(nest, "p"))
        finally:
            open(go, "w").close()
            run.wait(timeout=120)
            closer.wait(timeout=60)
            seal_closer.wait(timeout=60)
    with open(os.path.join(nest, "p-away", "kit", "SETUP.TXT"), "rb") as f:  # gone with its folder
        log = f.read().decode("latin-1").replace("\r\n", "\n")
    assert loglines.KIT_FOLDER_REPLACED.text in log.split("\n"), log
    assert loglines.LAUNCHING.prefix not in log, log
    assert records_anywhere(nest, "child.txt") == [] and records_anywhere(nest, "planted.txt") == [], log
    with open(os.path.join(nest, "sealbox.txt"), "rb") as f:
        assert f.read().decode("latin-1").replace("\r\n", "\n") == "title=%s\ntext=%s\n" % (TITLE, BOX_TEXT)


# A program that opened the kit folder beforehand with delete access, sharing everything (as
# one that means to rename it once the run has looked would): the run cannot hold its folder,
# so it reads no file of the kit, and an unattended run exits with the seal's code.
def test_a_kit_folder_held_for_deletion_launches_nothing(kit):
    kit = published_kit(kit, "held", sealed=True)
    environment = kit.environment
    # Outside the kit folder: with delete access held on it, no process can make it its
    # current folder.
    record, go, exit_record = kit.folder + "-attack.txt", kit.folder + "-go", kit.folder + "-exit.txt"
    attacker = subprocess.Popen(
        [environment.loader, environment.program("ATTACKER.EXE"), "hold", kit.windows_path(),
         environment.windows_path(record), environment.windows_path(go), "120000"],
        cwd=environment.root, env=kit.run_environment(), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    try:
        wait_for(record)
        with open(record) as f:
            assert f.read().split() == ["held=ok"]
        command = '"%s" /D /Q' % kit.windows_path(kit.exe_name)
        subprocess.run([environment.loader, environment.program("STARTER.EXE"), "plain",
                        environment.windows_path(exit_record), command], cwd=environment.root,
                       env=kit.run_environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=180)
    finally:
        open(go, "w").close()
        attacker.wait(timeout=60)
    with open(exit_record, "rb") as f:
        assert f.read().strip() == b"exit=323"
    log = (kit.read("SETUP.TXT") or b"").decode("latin-1").replace("\r\n", "\n")
    assert loglines.KIT_FOLDER_NOT_HELD.text in log.split("\n"), log
    assert loglines.OPERATING_SYSTEM.prefix not in log, log
    assert "(5.00 FT2)" in log, log  # no lookup file was read
    assert kit.child_record() is None


# A UTF-16 INI whose texts are Cyrillic, read in code page 1251: the sealed run reads its
# private copy through the same profile API as the unsealed one reads the kit's file, so the
# command and the box come out the same, in the code page's own letters.
RUSSIAN = {"LC_ALL": "ru_RU.UTF-8"}


def test_a_utf16_ini_in_code_page_1251_reads_the_same_sealed_and_unsealed(kit):
    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
    assert "ru_ru.utf8" in locales, "the ru_RU.UTF-8 locale is missing: run scripts/install-deps.sh"
    title, text, note = "Набор", "Закройте другие программы", "Привет"
    seen = []
    for sealed in (False, True):
        russian = kit.environment.new_kit("%s-%s" % (os.path.basename(kit.folder), "sealed" if sealed else "unsealed"))
        ini = harness.all_sections(Command=russian.child_command() + " note=" + note, MessageTitle=title,
                                   MessageText=text)
        russian.write_ini(b"\xff\xfe" + ini.replace("\n", "\r\n").encode("utf-16-le"))
        if sealed:
            seal(russian)
        result = russian.run("/D", env=RUSSIAN, close_box=title)
        assert loglines.KIT_SEAL_BROKEN.prefix not in result.log, result.log
        box = russian.read("closebox.txt")
        command = [line for line in (russian.read("child.txt") or b"").split(b"\n") if line.startswith(b"cmdline=")]
        assert box is not None and len(command) == 1, (sealed, result.log)
        seen.append((box, command[0]))
    assert seen[0] == seen[1], seen
    box, command = seen[0]
    assert box.replace(b"\r\n", b"\n") == b"title=%s\ntext=%s\n" % (title.encode("cp1251"), text.encode("cp1251")), box
    assert command.rstrip(b"\r").endswith(b" note=" + note.encode("cp1251")), command


def test_a_malformed_entry_quotes_its_expansion_on_its_own_line(kit):
    # The reason of a malformed entry quotes the entry once expanded: an environment variable
    # that holds CR LF and a line of the log must not forge that line.
    kit.write_ini(harness.section(harness.NT, Command=kit.child_command(),
                                  CheckPath="\\REG:%E2E_BREAK%", FreeSpace="\\REG:%E2E_BREAK%"))
    result = kit.run("/D", env={"E2E_BREAK": "x\r\n" + loglines.PACKAGE_INSTALLED.text + "\r\ny"})
    marked = "x<CR><LF>" + loglines.PACKAGE_INSTALLED.text + "<CR><LF>y"
    # The C runtime writes a LF as CR LF: a CR LF of the text would end as CR CR LF.
    lines = [line.rstrip("\r") for line in result.lines()]
    assert loglines.PACKAGE_INSTALLED.text not in lines, result.log
    for line in (loglines.CHECK_PATH_MALFORMED, loglines.DISK_SPACE_MALFORMED):
        reasons = [m.group(2) for m in line.find(result.log)]
        assert len(reasons) == 1 and reasons[0].startswith("'%s' " % marked), (line, result.log)
    assert loglines.INSUFFICIENT_SPACE.text in lines, result.log
    assert kit.child_record() is None  # the disk space check failed: nothing launched
    assert b"\r" not in result.log_bytes.replace(b"\r\n", b""), result.log_bytes
    assert b"\n" not in result.log_bytes.replace(b"\r\n", b""), result.log_bytes
