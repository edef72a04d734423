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

    def run(self, *arguments, kit=None, json_report=True):
        """Runs kitrun on a kit (default the example); answers (status, report or text)."""
        command = list(self.kitrun) + [kit or self.example] + list(arguments)
        if self.build:
            command += ["--build", self.build]
        if json_report:
            command += ["--format", "json"]
        result = subprocess.run(command, capture_output=True, text=True, timeout=900)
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
    assert first["command"] == "C:\\windows\\System32\\msiexec.exe /i ExampleTool.msi /qn", first["command"]
    assert first["launched"]["image"].lower().endswith("\\msiexec.exe"), first["launched"]
    assert first["launched"]["exit_code"] == 0, first["launched"]
    assert INSTALLED in first["program_files"]["created"], first["program_files"]
    assert loglines.OPERATING_SYSTEM("Windows NT - Privileged") in first["log"], first["log"]
    assert first["boxes"] == []
    # The second run finds the 76-byte file and launches nothing; only its own lines are its log.
    # How it ended comes first, so that a log cut short says whether the utility ended itself.
    assert second["utility_exit_code"] == 0, logs(report)
    assert loglines.PACKAGE_INSTALLED.text in second["log"], logs(report)
    assert second["log"].count(loglines.BANNER_TITLE.text) == 1, second["log"]
    assert second["launched"] is None and second["command"] is None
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
    status, report = context.run("--press", "close", "--screenshot", shots, kit=kit)
    assert status == 0 and report["ok"], logs(report)
    run = report["runs"][0]
    assert run["token"] == "own" and run["elevation"] != "limited", run
    assert [(b["title"], b["text"], b["action"]) for b in run["boxes"]] == [
        ("Example Tool", "Please close the other programs before you go on.", "closed")], logs(report)
    check_box_picture(run["boxes"][0]["screenshot"], shots)
    # The launched program's exit code is read whole, past the 8 bits of a Unix status.
    assert run["launched"]["image"].lower().endswith("\\cmd.exe"), run["launched"]
    assert run["launched"]["exit_code"] == 1234567, run["launched"]
    assert run["command"] == "C:\\windows\\System32\\cmd.exe /c exit 1234567", run["command"]


def test_win98_reads_its_own_section(context):
    status, report = context.run("--as", "win98")
    run = report["runs"][0]
    assert report["windows_version"] == "win98"
    assert loglines.OPERATING_SYSTEM("Windows 98") in run["log"], run["log"]
    assert loglines.COMMAND("%windir%\\SYSTEM\\msiexec.exe /i ExampleTool.msi /qn") in run["log"], run["log"]
    assert "Windows NT" not in run["log"]
    assert status == (0 if report["ok"] else 1) and run["utility_exit_code"] == 0, logs(report)


def test_german_locale_gives_the_german_banner(context):
    status, text = context.run("--locale", "de_DE", "--args", "/D", json_report=False)
    assert status == 0, text
    assert loglines.BANNER_VERSION("5.00 FT2 (deutsche Ausgabe f\u00fcr Orvanex Launch Utility)", "") \
        in text.replace("\r", ""), text
    assert "Locale de_DE" in text and "Result            : behaved" in text, text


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
    for arguments in (["--as", "win2000"], ["--locale", "german"], ["--runs", "0"]):
        result = subprocess.run(list(context.kitrun) + [context.example] + arguments,
                                capture_output=True, text=True, timeout=60)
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
    result = subprocess.run(command, capture_output=True, text=True, timeout=3600)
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
