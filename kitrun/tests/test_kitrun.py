#!/usr/bin/env python3
"""kitrun on the worked example kit, as a kit author runs it: each case is one kitrun command
(its own prefix and display), and the cases run at once, since they share no prefix.

    test_kitrun.py [--build build/windows] [--kitrun PATH] [-k NAME]... [-j WORKERS]

--kitrun runs another kitrun (the installed one: `--kitrun kitrun`); by default the checkout's.
Prints one line per case and closes with 'kitrun tests: N passed, N failed'.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "kitrun"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import examplekit  # noqa: E402
from kitrun import harness, loglines, png  # noqa: E402

SCHEMA = os.path.join(ROOT, "kitrun", "kitrun", "report.schema.json")
INSTALLED = "C:\\Program Files (x86)\\Example Tool\\tool.txt"


class Context:
    def __init__(self, kitrun, build, folder):
        self.kitrun = kitrun
        self.build = build
        self.folder = folder
        self.example = os.path.join(folder, "example")
        # kitrun's cache of pristine prefixes, the tests' own: never the user's ~/.cache.
        self.cache = os.path.join(folder, "cache")
        self.env = dict(os.environ, XDG_CACHE_HOME=self.cache)

    def run(self, *arguments, kit=None, json_report=True):
        """Runs kitrun on a kit (default the example); answers (status, report or text)."""
        command = list(self.kitrun) + [kit or self.example] + list(arguments)
        if self.build:
            command += ["--build", self.build]
        if json_report:
            command += ["--format", "json"]
        result = subprocess.run(command, capture_output=True, text=True, timeout=900, env=self.env)
        if json_report:
            assert result.stdout.strip(), result.stderr
            report = json.loads(result.stdout)
            check_schema(report)
            return result.returncode, report
        return result.returncode, result.stdout + result.stderr


def check_schema(report):
    import jsonschema
    with open(SCHEMA) as f:
        jsonschema.validate(report, json.load(f))


def logs(report):
    return "\n".join("--- run %d\n%s\nproblems: %s" % (run["number"], run["log"], run["problems"])
                     for run in report["runs"])


def test_admin_installs_then_finds_it_installed(context):
    status, report = context.run("--as", "nt-admin", "--runs", "2")
    assert status == 0 and report["ok"], logs(report)
    first, second = report["runs"]
    assert first["token"] == "own" and first["utility_exit_code"] == 0
    # The section's command as the log gives it, and the command line launched from it.
    assert first["command"] == "%SystemRoot%\\System32\\msiexec.exe /i ExampleTool.msi /qn", first["command"]
    assert first["command_line"] == "C:\\windows\\System32\\msiexec.exe /i ExampleTool.msi /qn", \
        first["command_line"]
    assert first["launched"]["image"].lower().endswith("\\msiexec.exe"), first["launched"]
    assert first["launched"]["exit_code"] == 0 and first["exit_code"] == 0, first["launched"]
    assert first["launch_error"] is None and "an expected code" in first["verdict"], first["verdict"]
    assert INSTALLED in first["program_files"]["created"], first["program_files"]
    assert loglines.OPERATING_SYSTEM("Windows NT - Privileged") in first["log"], first["log"]
    assert first["boxes"] == []
    # The second run finds the 76-byte file and launches nothing; only its own lines are its log.
    # How it ended comes first, so that a log cut short says whether the utility ended itself.
    assert second["utility_exit_code"] == 0, logs(report)
    assert loglines.PACKAGE_INSTALLED.text in second["log"], logs(report)
    assert second["log"].count(loglines.BANNER_TITLE.text) == 1, second["log"]
    assert second["launched"] is None and second["command_line"] is None, second
    assert second["command"] == first["command"] and second["exit_code"] is None, second
    assert second["verdict"] == "nothing was launched", second["verdict"]
    assert second["program_files"] == {"created": [], "changed": []}, second["program_files"]


def decode_png(path):
    """(width, height, rows of RGB bytes) of a PNG file, decoded here from the format itself and
    not by kitrun's writer: the signature, every chunk's CRC, IHDR first (8-bit truecolour, no
    interlace), the IDAT chunks in one run, IEND last and empty, and each row's filter undone."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", (path, data[:8])
    chunks, at = [], 8
    while at < len(data):
        assert at + 12 <= len(data), (path, "a chunk cut short at", at)
        length, kind = struct.unpack_from(">I4s", data, at)
        payload = data[at + 8:at + 8 + length]
        crc, = struct.unpack_from(">I", data, at + 8 + length)
        assert len(payload) == length and crc == zlib.crc32(kind + payload), (path, kind, "CRC")
        chunks.append((kind, payload))
        at += 12 + length
    kinds = [kind for kind, _ in chunks]
    assert kinds[0] == b"IHDR" and kinds[-1] == b"IEND" and chunks[-1][1] == b"", (path, kinds)
    idat = [i for i, kind in enumerate(kinds) if kind == b"IDAT"]
    assert idat and idat == list(range(idat[0], idat[-1] + 1)), (path, kinds)
    width, height, depth, colour, compression, filtering, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert width > 0 and height > 0 and (depth, colour, compression, filtering, interlace) == (8, 2, 0, 0, 0), \
        (path, depth, colour, compression, filtering, interlace)
    raw = zlib.decompress(b"".join(chunks[i][1] for i in idat))
    stride = 3 * width
    assert len(raw) == height * (1 + stride), (path, len(raw), width, height)
    rows, previous = [], bytes(stride)
    for r in range(height):
        kind, line = raw[r * (1 + stride)], bytearray(raw[r * (1 + stride) + 1:(r + 1) * (1 + stride)])
        assert kind <= 4, (path, "row", r, "filter", kind)
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, corner = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        previous = bytes(line)
        rows.append(previous)
    return width, height, rows


def check_box_picture(picture, folder):
    """The PNG file of a box: in the folder asked for, of a box's size, and showing text: a
    light face with dark glyphs in the middle band of its rows (not a blank or black capture)."""
    assert picture and os.path.dirname(picture) == os.path.abspath(folder), picture
    width, height, rows = decode_png(picture)
    assert 150 <= width <= 1024 and 60 <= height <= 768, (width, height)
    middle = b"".join(rows[height // 4: 3 * height // 4])
    dark = sum(1 for i in range(0, len(middle), 3) if max(middle[i:i + 3]) < 80)
    light = sum(1 for i in range(0, len(middle), 3) if min(middle[i:i + 3]) > 180)
    pixels = len(middle) // 3
    assert 0.002 * pixels < dark < 0.3 * pixels and light > 0.4 * pixels, (dark, light, pixels)


def check_title_bar(picture):
    """The box's picture holds its title bar: near its top a band of rows that are mostly of a
    colour (not a grey: an active title bar), with dark glyphs in it (the title), and the
    box's light face below it."""
    width, height, rows = decode_png(picture)

    def pixels(row):
        return [row[i:i + 3] for i in range(0, width * 3, 3)]

    band = [y for y in range(min(height, 40))
            if sum(1 for p in pixels(rows[y]) if max(p) - min(p) > 60) > 0.6 * width]
    assert band and band[0] < 8 and len(band) >= 10, ("no title bar", band)
    assert band == list(range(band[0], band[-1] + 1)), ("not one band", band)
    glyphs = sum(1 for y in band for p in pixels(rows[y]) if max(p) < 80)
    assert glyphs > 20, ("no title in the title bar", glyphs)
    face = pixels(rows[band[-1] + 3])
    assert sum(1 for p in face if min(p) > 180) > 0.8 * width, "no light face below the title bar"


def example_variant(context, name, drop=(), ini=None):
    """A copy of the example kit without the files `drop`, with SETUP.INI changed by `ini`
    (a function of its text)."""
    kit = os.path.join(context.folder, name)
    shutil.copytree(context.example, kit)
    for file in drop:
        os.remove(os.path.join(kit, file))
    if ini:
        path = os.path.join(kit, "SETUP.INI")
        with open(path, newline="") as f:
            text = f.read()
        with open(path, "w", newline="") as out:
            out.write(ini(text))
    return kit


def test_a_failed_install_fails_the_run(context):
    # msiexec is launched and fails: its package is missing, or the command names it through a
    # macro token, which Command never expands.
    cases = [
        ("no-msi", ["ExampleTool.msi"], None),
        ("insdir", [], lambda text: text.replace(
            "/i ExampleTool.msi", "/i $INSDIR$\\ExampleTool.msi", 1)),
    ]
    for name, drop, ini in cases:
        kit = example_variant(context, name, drop, ini)
        status, report = context.run(kit=kit)
        run = report["runs"][0]
        assert status == 1 and not report["ok"], (name, logs(report))
        assert run["launched"]["image"].lower().endswith("\\msiexec.exe"), (name, run["launched"])
        code = run["exit_code"]
        assert code not in (None, 0, 3010, 1641) and code == run["launched"]["exit_code"], (name, run)
        assert run["verdict"] == "the launched program exited with %s, not an expected code " \
            "(0, 3010, 1641)" % loglines.exit_code_text(code), (name, run["verdict"])
        assert run["problems"] == [run["verdict"]], (name, run["problems"])
        assert run["program_files"]["created"] == [], (name, run["program_files"])
        if name == "insdir":
            assert "$INSDIR$" in run["command_line"], run["command_line"]
    # The code named as expected passes.
    kit = os.path.join(context.folder, "no-msi")
    status, report = context.run("--expect-exit", "0,%d" % code, kit=kit)
    assert status == 0 and report["ok"], logs(report)
    assert "an expected code (0, %d)" % code in report["runs"][0]["verdict"], report["runs"][0]["verdict"]


def test_a_launch_that_fails_fails_the_run_unless_expected(context):
    kit = example_variant(context, "missing-program", ini=lambda text: text.replace(
        "Command=%SystemRoot%\\System32\\msiexec.exe", "Command=Missing.exe", 1))
    for arguments, status_wanted in (([], 1), (["--expect-exit", "launch-error"], 0)):
        status, report = context.run(*arguments, kit=kit)
        run = report["runs"][0]
        assert status == status_wanted and report["ok"] == (status == 0), (arguments, logs(report))
        assert run["launched"] is None and run["exit_code"] is None, (arguments, run)
        assert loglines.LAUNCH_FAILED.match(run["launch_error"] or ""), (arguments, logs(report))
        assert run["wine_cannot_show"] is None, (arguments, run["wine_cannot_show"])
        assert report["launch_error_expected"] == bool(arguments), report
        assert run["problems"] == ([run["verdict"]] if status_wanted else []), (arguments, run)
        assert run["verdict"].startswith("the launch failed"), (arguments, run["verdict"])


def tree_links(folder):
    return [os.path.join(top, name) for top, folders, files in os.walk(folder)
            for name in folders + files if os.path.islink(os.path.join(top, name))]


def test_links_in_a_kit_are_copied_as_the_files_they_name(context):
    # The kit's log, its package and a folder of it are links to files of the host. The run
    # logs into its own copy of the log and installs from its copy of the package.
    host = os.path.join(context.folder, "links-host")
    os.makedirs(os.path.join(host, "docs"))
    shutil.copy(os.path.join(context.example, "ExampleTool.msi"), host)
    host_log = os.path.join(host, "host-file.txt")
    with open(host_log, "wb") as out:
        out.write(b"a file of the host\r\n")
    with open(os.path.join(host, "docs", "readme.txt"), "w") as out:
        out.write("docs\n")
    before = os.stat(host_log)
    kit = example_variant(context, "links", drop=["ExampleTool.msi"])
    os.symlink(host_log, os.path.join(kit, "SETUP.TXT"))
    os.symlink(os.path.join(host, "ExampleTool.msi"), os.path.join(kit, "ExampleTool.msi"))
    os.symlink(os.path.join(host, "docs"), os.path.join(kit, "docs"))
    command = list(context.kitrun) + [kit, "--keep", "--format", "json"]
    if context.build:
        command += ["--build", context.build]
    result = subprocess.run(command, capture_output=True, text=True, timeout=900, env=context.env)
    kept = result.stderr.rsplit("prefix kept in ", 1)[-1].strip()
    try:
        report = json.loads(result.stdout)
        run = report["runs"][0]
        assert result.returncode == 0 and report["ok"], logs(report)
        assert INSTALLED in run["program_files"]["created"], logs(report)
        with open(host_log, "rb") as f:
            assert f.read() == b"a file of the host\r\n", "the host's file was written"
        assert os.stat(host_log).st_mtime_ns == before.st_mtime_ns
        assert loglines.PACKAGE_NOT_INSTALLED.text in run["log"], logs(report)
        copy = os.path.join(kept, "kits", "links")
        assert os.path.isdir(copy), result.stderr
        assert tree_links(copy) == [], tree_links(copy)
        with open(os.path.join(copy, "SETUP.TXT"), "rb") as f:
            assert f.read().startswith(b"a file of the host\r\n")
        with open(os.path.join(copy, "docs", "readme.txt")) as f:
            assert f.read() == "docs\n"
    finally:
        if kept.startswith(tempfile.gettempdir()) and os.path.isdir(kept):
            shutil.rmtree(kept)


def test_links_to_nothing_a_kit_can_hold_are_refused(context):
    host = os.path.join(context.folder, "refused-host")
    os.makedirs(host)
    cases = [
        ("dangling", os.path.join(host, "gone.txt"), "which does not exist"),
        ("device", "/dev/null", "which is not a regular file or a folder"),
        ("upward", host, "which holds it, so that its copy would never end"),
    ]
    for name, target, message in cases:
        kit = os.path.join(host, name)
        os.makedirs(kit)
        shutil.copy(os.path.join(context.example, "SETUP.INI"), kit)
        os.symlink(target, os.path.join(kit, "SETUP.TXT"))
        cache = os.path.join(host, name + "-cache")
        result = subprocess.run(list(context.kitrun) + [kit] + (["--build", context.build] if context.build else []),
                                capture_output=True, text=True, timeout=300,
                                env=dict(context.env, XDG_CACHE_HOME=cache))
        assert result.returncode == 2, (name, result.returncode, result.stdout, result.stderr)
        assert result.stderr == "kitrun: SETUP.TXT in the kit is a link to %s, %s\n" % (target, message), \
            (name, result.stderr)
        assert not os.path.exists(cache), (name, "a prefix was made for a kit that cannot run")


def test_each_try_starts_from_a_pristine_prefix(context):
    # Two tries of the example in one cache: each installs the package afresh, as nothing the
    # first installed is in the second's prefix or in the cached one; a try without the cache
    # makes its own prefix.
    sources = []
    for arguments in ([], [], ["--no-cache"]):
        status, report = context.run(*arguments)
        run = report["runs"][0]
        assert status == 0 and report["ok"], (arguments, logs(report))
        assert run["exit_code"] == 0 and INSTALLED in run["program_files"]["created"], (arguments, logs(report))
        assert loglines.PACKAGE_NOT_INSTALLED.text in run["log"], (arguments, logs(report))
        sources.append(report["prefix"]["source"])
    assert sources[0] in ("made", "cache") and sources[1:] == ["cache", "new"], sources
    # One nt-admin prefix, finished (the other cases may be making theirs meanwhile).
    folder = os.path.join(context.cache, "kitrun", "prefixes")
    entries = [name for name in os.listdir(folder) if name.startswith("nt-admin-")
               and not name.endswith(".lock")]
    assert len(entries) == 1 and not any(n.startswith(".making-nt-admin-") for n in os.listdir(folder)), \
        os.listdir(folder)
    cached = os.path.join(folder, entries[0], "prefix", "drive_c")
    assert os.path.isdir(os.path.join(cached, "windows")), cached
    assert not os.path.exists(os.path.join(cached, "Program Files (x86)", "Example Tool")), cached


MAKER = """
import os, sys, time
sys.path.insert(0, sys.argv[1])
from kitrun import prefixcache
def make(path):
    with open(os.path.join(sys.argv[2], "made.txt"), "a") as out:
        out.write("%d\\n" % os.getpid())
    os.makedirs(path)
    time.sleep(1.5)
    with open(os.path.join(path, "system.reg"), "w") as out:
        out.write("made")
    if sys.argv[4] == "fail":
        raise RuntimeError("the maker failed")
print(prefixcache.pristine_prefix(sys.argv[3], make, folder=sys.argv[2]))
"""


def test_the_cache_makes_each_prefix_once_for_tries_at_once(context):
    # Four kitrun processes that want one prefix at once: one makes it, the others wait and
    # find it finished; a maker killed earlier left a folder that is removed; a maker that fails
    # leaves nothing behind.
    folder = os.path.join(context.folder, "cache-at-once")
    os.makedirs(os.path.join(folder, ".making-key-old"))
    def maker(key, outcome):
        return subprocess.Popen([sys.executable, "-c", MAKER, os.path.join(ROOT, "kitrun"), folder,
                                 key, outcome], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True)
    processes = [maker("key", "ok") for _ in range(4)]
    answers = [process.communicate(timeout=120) for process in processes]
    assert all(process.returncode == 0 for process in processes), answers
    assert {out.strip() for out, _ in answers} == {os.path.join(folder, "key", "prefix")}, answers
    with open(os.path.join(folder, "made.txt")) as f:
        assert len(f.read().split()) == 1, "made more than once"
    with open(os.path.join(folder, "key", "prefix", "system.reg")) as f:
        assert f.read() == "made"
    failing = maker("other", "fail")
    _, error = failing.communicate(timeout=120)
    assert failing.returncode != 0 and "the maker failed" in error, error
    assert sorted(os.listdir(folder)) == ["key", "key.lock", "made.txt", "other.lock"], os.listdir(folder)


def test_limited_user_gets_the_non_privileged_box_with_its_picture(context):
    shots = os.path.join(context.folder, "limited-shots")
    status, report = context.run("--as", "nt-limited", "--press", "OK", "--screenshot", shots)
    run = report["runs"][0]
    assert "Non-Privileged outcome" in report["persona_note"]
    assert run["token"] == "limited" and run["elevation"] == "limited", run
    assert loglines.OPERATING_SYSTEM("Windows NT - Non-Privileged") in run["log"], run["log"]
    assert status == 0 and report["ok"], logs(report)
    assert [(b["title"], b["text"], b["action"]) for b in run["boxes"]] == [
        ("Example Tool", "Please ask an administrator to install Example Tool.", "pressed OK")], logs(report)
    assert run["launched"] is None and run["program_files"]["created"] == []
    check_box_picture(run["boxes"][0]["screenshot"], shots)


def test_a_box_is_reported_with_its_picture_and_closed(context):
    kit = os.path.join(context.folder, "box")
    os.makedirs(kit)
    with open(os.path.join(kit, "SETUP.INI"), "w", newline="\r\n") as out:
        out.write("[Windows NT - Privileged]\nMessageTitle=Example Tool\n"
                  "MessageText=Please close the other programs before you go on.\n"
                  "Command=%SystemRoot%\\System32\\cmd.exe /c exit 1234567\n")
    shots = os.path.join(context.folder, "box-shots")
    # The program's code is one the kit author expects, so the run behaves.
    status, report = context.run("--press", "close", "--screenshot", shots,
                                 "--expect-exit", "3010,1234567", kit=kit)
    assert status == 0 and report["ok"], logs(report)
    assert report["expected_exit_codes"] == [3010, 1234567], report["expected_exit_codes"]
    run = report["runs"][0]
    assert run["token"] == "own" and run["elevation"] != "limited", run
    assert [(b["title"], b["text"], b["action"]) for b in run["boxes"]] == [
        ("Example Tool", "Please close the other programs before you go on.", "closed")], logs(report)
    check_box_picture(run["boxes"][0]["screenshot"], shots)
    check_title_bar(run["boxes"][0]["screenshot"])
    # The launched program's exit code is read whole, past the 8 bits of a Unix status.
    assert run["launched"]["image"].lower().endswith("\\cmd.exe"), run["launched"]
    assert run["launched"]["exit_code"] == 1234567 and run["exit_code"] == 1234567, run["launched"]
    assert run["command_line"] == "C:\\windows\\System32\\cmd.exe /c exit 1234567", run["command_line"]
    assert "an expected code (3010, 1234567)" in run["verdict"], run["verdict"]


def test_win98_reads_its_own_section(context):
    status, report = context.run("--as", "win98")
    run = report["runs"][0]
    assert report["windows_version"] == "win98"
    assert loglines.OPERATING_SYSTEM("Windows 98") in run["log"], run["log"]
    assert loglines.COMMAND("%windir%\\SYSTEM\\msiexec.exe /i ExampleTool.msi /qn") in run["log"], run["log"]
    assert run["command"] == "%windir%\\SYSTEM\\msiexec.exe /i ExampleTool.msi /qn", run["command"]
    assert "Windows NT" not in run["log"]
    # Wine has no msiexec in the Windows 98 place: the launch fails there, which the report
    # puts down to Wine, and the run behaves.
    assert loglines.LAUNCH_FAILED.match(run["launch_error"] or ""), logs(report)
    assert run["wine_cannot_show"] and "C:\\windows\\SYSTEM\\msiexec.exe" in run["wine_cannot_show"], \
        run["wine_cannot_show"]
    assert status == 0 and report["ok"] and run["utility_exit_code"] == 0, logs(report)


def test_german_locale_gives_the_german_banner(context):
    status, text = context.run("--locale", "de_DE", "--args", "/D", json_report=False)
    assert status == 0, text
    assert loglines.BANNER_VERSION("5.00 FT2 (deutsche Ausgabe f\u00fcr Orvanex Launch Utility)", "") \
        in text.replace("\r", ""), text
    assert "Locale de_DE" in text and "Result            : behaved" in text, text


def test_a_locale_shows_the_box_in_its_language_in_text_and_picture(context):
    kit = os.path.join(context.folder, "translated")
    os.makedirs(kit)
    with open(os.path.join(kit, "SETUP.INI"), "w", newline="\r\n") as out:
        out.write("[Windows NT - Privileged]\nMessageTitle=Example Tool\n"
                  "MessageText=Please close all programs.\n")
    german = ("Beispielwerkzeug",
              "Bitte schlie\u00dfen Sie jetzt alle anderen \u201elaufenden\u201c Programme, "
              "bevor Sie fortfahren.")
    # German and French shipped, in code page 1252: the locale decides.
    with open(os.path.join(kit, "RuzIreDE.LKP"), "wb") as out:
        out.write(('0 0 "Example Tool" "%s"\r\n0 0 "Please close all programs." "%s"\r\n'
                   % german).encode("cp1252"))
    with open(os.path.join(kit, "RuzIreFR.LKP"), "wb") as out:
        out.write('0 0 "5.00 FT2" "5.00 FT2 (\u00e9dition fran\u00e7aise)"\r\n'.encode("cp1252"))

    def shown(locale):
        shots = os.path.join(context.folder, "translated-" + locale)
        status, report = context.run("--locale", locale, "--press", "OK", "--screenshot", shots,
                                     kit=kit)
        assert status == 0 and report["ok"], logs(report)
        run = report["runs"][0]
        # The log quotes the texts as written, whatever the box shows.
        assert loglines.MESSAGE_TITLE("Example Tool") in run["log"].split("\n"), run["log"]
        assert loglines.MESSAGE_TEXT("Please close all programs.") in run["log"].split("\n"), \
            run["log"]
        assert len(run["boxes"]) == 1, logs(report)
        box = run["boxes"][0]
        check_box_picture(box["screenshot"], shots)
        return (box["title"], box["text"]), decode_png(box["screenshot"])[0]

    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        (german_box, german_width), (english_box, english_width) = pool.map(shown, ("de_DE", "en_US"))
    assert german_box == german, german_box
    assert english_box == ("Example Tool", "Please close all programs."), english_box
    # The picture is of the box the text says: the German text is far longer.
    assert german_width > english_width + 100, (german_width, english_width)


def test_a_box_left_open_and_a_timeout_fail_the_run(context):
    kit = os.path.join(context.folder, "waits")
    os.makedirs(kit)
    with open(os.path.join(kit, "SETUP.INI"), "w", newline="\r\n") as out:
        out.write("[Windows NT - Privileged]\nMessageTitle=Wait\nMessageText=Press OK to wait.\n"
                  "Command=%SystemRoot%\\System32\\cmd.exe /c ping -n 120 127.0.0.1\n")
    # The box must be seen before the limit ends the run. A cold run of such a kit, its box
    # pressed as soon as seen, took up to 36 s from the starter's start to its end with three
    # at once under emulated 32-bit Wine on a loaded two-core machine: the limit leaves room
    # beyond that, and the box, left open, keeps the command from ever starting.
    status, report = context.run("--timeout", "60", kit=kit)
    assert status == 1 and not report["ok"], report
    run = report["runs"][0]
    assert report["utility_supplied"] is True
    assert [b["title"] for b in run["boxes"]] == ["Wait"], logs(report)
    assert any(p.startswith("a message box was left open") for p in run["problems"]), run["problems"]
    assert any(p.startswith("timeout: SETUP.EXE had not ended") for p in run["problems"]), run["problems"]


def test_usage_errors_end_with_status_two(context):
    for arguments in (["--as", "win2000"], ["--locale", "german"], ["--runs", "0"],
                      ["--expect-exit", "two"], ["--expect-exit", "0,-1"],
                      ["--expect-exit", "0x100000000"]):
        result = subprocess.run(list(context.kitrun) + [context.example] + arguments,
                                capture_output=True, text=True, timeout=60, env=context.env)
        assert result.returncode == 2, (arguments, result.stderr)
    result = subprocess.run(list(context.kitrun) + ["--version"], capture_output=True, text=True, timeout=60)
    assert result.returncode == 0 and result.stdout.startswith("kitrun "), result.stdout


def test_a_bmp_picture_becomes_the_same_png(context):
    # 3 x 2 pixels, stored bottom-up and BGR with rows padded to 4 bytes, as GDI writes them.
    top = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
    bottom = [(10, 20, 30), (40, 50, 60), (70, 80, 90)]
    def row(pixels):
        return b"".join(bytes((b, g, r)) for r, g, b in pixels) + b"\0" * 3
    pixels = row(bottom) + row(top)
    header = struct.pack("<IiiHHIIiiII", 40, 3, 2, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    bmp = os.path.join(context.folder, "p.bmp")
    with open(bmp, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + header + pixels)
    target = os.path.join(context.folder, "p.png")
    png.bmp_to_png(bmp, target)
    assert decode_png(target) == (3, 2, [b"".join(bytes(p) for p in top),
                                           b"".join(bytes(p) for p in bottom)])


def test_environments_started_at_once_get_displays_of_their_own(context):
    # kitrun's cases, and the test layers beside them, start their displays at the same moment:
    # two on one server would see their Wine programs end when the first of them stops it.
    environments = [harness.WineEnvironment(context.build or os.path.join(ROOT, "build", "windows"))
                    for _ in range(4)]
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(environments)) as pool:
            list(pool.map(lambda environment: environment._start_xvfb(), environments))
        time.sleep(1)
        displays = [environment.display for environment in environments]
        assert len(set(displays)) == len(displays), displays
        assert all(environment.xvfb.poll() is None for environment in environments), displays
    finally:
        for environment in environments:
            environment.stop()


def test_the_guide_shows_what_the_tools_make_under_wine(context):
    # The guide's examples that need Wine or the Windows build: kitrun's report of the worked
    # example, its run log, the seal report, a broken seal's log and box. A changed log line or
    # report fails here, naming the document that shows it.
    command = [sys.executable, os.path.join(ROOT, "scripts", "examples.py"), "--check",
               "--only", "wine"]
    if context.build:
        command += ["--build", context.build]
    result = subprocess.run(command, capture_output=True, text=True, timeout=3600, env=context.env)
    assert result.returncode == 0, result.stdout + result.stderr


def discover(patterns):
    return [(name, function) for name, function in sorted(globals().items())
            if name.startswith("test_") and (not patterns or any(p in name for p in patterns))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=None)
    parser.add_argument("--kitrun", default=None)
    parser.add_argument("-k", dest="patterns", action="append", default=[])
    parser.add_argument("-j", dest="workers", type=int, default=3)
    options = parser.parse_args()
    kitrun = [options.kitrun] if options.kitrun else [sys.executable, os.path.join(ROOT, "kitrun", "bin", "kitrun")]
    build = os.path.abspath(options.build) if options.build else None
    folder = tempfile.mkdtemp(prefix="kitrun-tests-")
    failed = passed = 0
    try:
        setup = os.path.join(build or os.path.join(ROOT, "build", "windows"), "launch", "SETUP.EXE")
        if not os.path.exists(setup):
            setup = "/usr/share/kitrun/SETUP.EXE"
        context = Context(kitrun, build, folder)
        examplekit.assemble(context.example, setup)
        tests = discover(options.patterns)
        with concurrent.futures.ThreadPoolExecutor(max_workers=options.workers) as pool:
            def one(test):
                started = time.monotonic()
                try:
                    test[1](context)
                    return test[0], None, time.monotonic() - started
                except Exception:
                    return test[0], traceback.format_exc(), time.monotonic() - started
            for name, error, seconds in pool.map(one, tests):
                print("%s %s (%.1f s)" % ("FAIL" if error else "PASS", name, seconds), flush=True)
                if error:
                    print(error, flush=True)
                    failed += 1
                else:
                    passed += 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("kitrun tests: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed else 1


if __name__ == "__main__":
    sys.exit(main())
