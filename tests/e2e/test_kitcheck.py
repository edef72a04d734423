"""kitcheck against the real SETUP.EXE: what kitcheck predicts for a kit (the section read, the
checks in order with their texts and numbers, the message box title, the command launched and
whether it is shown) is what SETUP.EXE does under Wine as Windows 95, 98 and NT (an
administrator); KITCHECK.EXE under Wine reports what the native kitcheck reports; and the
worked example installs its MSI package once and finds it installed the second time."""

import datetime
import json
import os
import shutil
import subprocess

import examplekit
import harness
from kitrun import loglines

ROOT = examplekit.ROOT
NT = harness.NT
# The Windows versions Wine answers as for the agreement test, with the category each reads.
VERSIONS = [("win95", "Windows 95"), ("win98", "Windows 98"), (None, NT)]


def native_kitcheck():
    path = os.environ.get("KITCHECK", os.path.join(ROOT, "build", "native", "kitcheck", "kitcheck"))
    assert os.access(path, os.X_OK), \
        "the native kitcheck is missing (cmake --build --preset native --target kitcheck): " + path
    return path


def kitcheck_json(kit, *options):
    """kitcheck's JSON report on the kit folder, the options given."""
    completed = subprocess.run([native_kitcheck(), "--format", "json", "--exe", kit.exe_name]
                               + list(options) + [kit.folder],
                               capture_output=True, timeout=120)
    assert completed.returncode in (0, 1), completed.stderr
    return json.loads(completed.stdout.decode("utf-8"))


def category_of(report, name):
    return next(c for c in report["categories"] if c["name"] == name)


def section_lines(kit, category, **keys):
    """The INI text of every category's section: each launches the test child with a record of
    its own and gets the keys given for it (a dict per category)."""
    text = ""
    for index, name in enumerate(harness.SECTIONS):
        values = {"Command": kit.child_command(record="rec-%d.txt" % index) + " tag=%LAUNCH_E2E_TAG%"}
        values.update(keys.get(name, {}))
        text += harness.section(name, **values)
    return text


def agreement_kit_keys(kit):
    """Per category: checks of every kind, the detection kinds and malformed entries among
    them (none found, every space check passes), a message
    box with or without a title, and Visible words of both readings."""
    present = kit.windows_path("present.txt")
    absent = kit.windows_path("absent")
    return {
        NT: {"MessageTitle": "NT kit", "MessageText": "Close your programs",
             "CheckPath": "%s-nt.txt, ;12, $INSDIR$\\absent-$YYYY$.txt;100, %s.txt ;7, x;abc, "
                          "\\MSI:{00000000-0000-0000-0000-00000000E2E0}, "
                          "\\msi:{00000000-0000-0000-0000-00000000e2e0};>=1.0, "
                          "\\REG:HKLM\\Software\\NoSuchVendor\\Version;>=2, "
                          "\\Reg64:HKEY_CURRENT_USER\\Software\\NoSuchVendor\\, "
                          "%s;>=1.0, \\REG:HKXX\\Software\\V, \\REG64:HKLM\\S\\V;7"
                          % (absent, absent, present),
             "FreeSpace": "\\DRIVE_C:;1, %s;%d, \\drive_%%SystemDrive%%;2" % (present, 5),
             "Visible": "No"},
        "Windows 98": {"MessageText": "Kit for 98",
                       "CheckPath": "\\DRIVE_Q:;1, %s-98.txt;, \\REG64:HKLM\\Software\\x\\" % absent,
                       "FreeSpace": "\\drive_c:;1", "Visible": "Show"},
        "Windows 95": {"CheckPath": "$INSDIRLONG$\\absent-95.txt, \\DRIVE_;5, \\MSI:{nope}, "
                                    "$INSDIR$\\%s;>=65535" % kit.exe_name,
                       "FreeSpace": "%s" % present, "Visible": "on"},
    }


def logged_checks(log):
    """(kind, text, number) of every check line of a /D log, in order."""
    checks = []
    kinds = (("path_checks", loglines.CHECK_PATH_FOUND), ("path_checks", loglines.CHECK_PATH_FAILED),
             ("space_checks", loglines.DISK_SPACE_OK), ("space_checks", loglines.DISK_SPACE_FAILED))
    for line in log.split("\n"):
        for kind, logged in kinds:
            match = logged.match(line)
            if match:  # the check's index, its text as written, its number
                checks.append((kind, match.group(2), int(match.group(3))))
    return checks


def test_kitcheck_predicts_what_setup_does(kit):
    kit.write("present.txt", b"12345")
    tag = {"LAUNCH_E2E_TAG": "t-42"}
    for version, category in VERSIONS:
        kit.set_version(version)
        for leftover in os.listdir(kit.folder):
            if leftover.endswith(".txt") and leftover != "present.txt" or leftover.endswith(".TXT"):
                os.remove(kit.path(leftover))
        kit.write_ini(section_lines(kit, category, **agreement_kit_keys(kit)))
        record = "rec-%d.txt" % harness.SECTIONS.index(category)

        moment = datetime.datetime.now().strftime("%Y-%m-%dT%H:%M")
        report = kitcheck_json(kit, "--date", moment, "--env", "LAUNCH_E2E_TAG=t-42",
                               "--insdir", kit.windows_path(), "--insdir-long", kit.windows_path())
        predicted = category_of(report, category)
        assert predicted["section_found"], category

        # The /D run: the section read and every check, in order, with its text and number.
        result = kit.run("/D", env=tag, close_box=(predicted["message"] or {}).get("title"))
        assert loglines.block(loglines.OPERATING_SYSTEM(category)) in result.log, \
            (version, result.log)
        expected = [("path_checks", c["text"], c["number"]) for c in predicted["path_checks"]] + \
                   [("space_checks", c["text"], c["number"]) for c in predicted["space_checks"]]
        assert logged_checks(result.log) == expected, (version, result.log, expected)
        assert loglines.block(loglines.PACKAGE_NOT_INSTALLED.text) in result.log, result.log
        assert loglines.block(loglines.DISK_SPACE_COMPLETED.text) in result.log, result.log

        # Without /D: the box's title and text, the command the child received and its show
        # state are what kitcheck said.
        os.remove(kit.path(record))
        for name in ("closebox.txt",):
            if os.path.exists(kit.path(name)):
                os.remove(kit.path(name))
        message = predicted["message"]
        result = kit.run("", env=tag, close_box=message["title"] if message else None)
        if message:
            box = kit.read("closebox.txt")
            assert box is not None, (version, "no box titled %r" % message["title"])
            assert box.decode("latin-1").replace("\r\n", "\n") == \
                "title=%s\ntext=%s\n" % (message["title"], message["text"]), (version, box)
        child = kit.child_record(record)
        assert child is not None, (version, category)
        assert child["cmdline"] == predicted["command_expanded"], (version, child)
        assert child["show"] == ("1" if predicted["visible"] else "0"), (version, child, predicted)
        assert child["cmdline"].endswith("tag=t-42")


def run_windows_kitcheck(kit, folder, *options):
    """KITCHECK.EXE under Wine on a host folder; its JSON report."""
    program = os.path.join(kit.environment.build_dir, "kitcheck", "KITCHECK.EXE")
    completed = subprocess.run(["wine", program, "--format", "json"] + list(options)
                               + [kit.environment.windows_path(folder)],
                               env=kit.environment.env, capture_output=True, timeout=300)
    assert completed.returncode in (0, 1), completed.stderr.decode("latin-1")
    return completed.returncode, completed.stdout.decode("utf-8").replace("\r\n", "\n")


def normalised(report):
    """The report without what depends on the machine that runs kitcheck: the host paths of
    the kit, its INI file and the findings' files become their last names."""
    report = dict(report)
    report["kit"] = os.path.basename(report["kit"].replace("\\", "/").rstrip("/"))
    report["ini"] = os.path.basename(report["ini"].replace("\\", "/"))
    for finding in report["findings"]:
        finding["file"] = os.path.basename(finding["file"].replace("\\", "/"))
    return report


def test_windows_kitcheck_reports_what_the_native_one_does(kit):
    options = ["--date", "2007-08-21T14:05", "--insdir", "D:\\KIT", "--insdir-long",
               "D:\\Kits\\Example"]
    example = os.path.join(kit.folder, "example")
    shutil.copytree(os.path.join(examplekit.EXAMPLES, "kit"), example)
    open(os.path.join(example, "ExampleTool.msi"), "wb").close()  # the package the kit names
    # A second kit with faults of every part: sections, keys, checks, commands, lookup files.
    faulty = os.path.join(kit.folder, "faulty")
    os.makedirs(os.path.join(faulty, "Setup"))
    with open(os.path.join(faulty, "setup.ini"), "wb") as out:
        out.write(b"[Control]\r\nEnableDebug=Enabled\r\n[Windows NT-Privileged]\r\n"
                  b"[Windows 98]\r\nCommand=\"C:\\Program Files\\Tool\\setup.exe\"\r\n"
                  b"CheckPath=;12, $ProgFiles$\\Tool\\tool.exe;abc, \\DRIVE_C:;5, \\REG:HKXX\\S\\V\r\n"
                  b"Visble=No\r\n[Windows 95]\r\nCommand=Setup\\missing.exe\r\n"
                  b"FreeSpace=\\DRIVE_1:;5, C:\\Tools\\\r\n")
    with open(os.path.join(faulty, "RuzIreDE.LKP"), "wb") as out:
        out.write(b'0 0 "a" "b"\r\n0 0 "a" "c"\r\n1 ; 2 "d" "e"\r\n')
    for folder, errors in ((example, False), (faulty, True)):
        native = subprocess.run([native_kitcheck(), "--format", "json"] + options + [folder],
                                capture_output=True, timeout=120)
        status, windows = run_windows_kitcheck(kit, folder, *options)
        assert native.returncode == status == (1 if errors else 0), (folder, native.returncode, status)
        native_report = normalised(json.loads(native.stdout.decode("utf-8")))
        windows_report = normalised(json.loads(windows))
        assert windows_report == native_report, \
            (folder, json.dumps(windows_report, indent=1), json.dumps(native_report, indent=1))
        assert bool(native_report["findings"]) == errors, native_report["findings"]


@harness.exclusive
def test_worked_example_installs_its_package_once(kit):
    examplekit.uninstall(kit.environment)
    try:
        worked_example_installs_its_package_once(kit)
    finally:
        examplekit.uninstall(kit.environment)


def worked_example_installs_its_package_once(kit):
    # The example kit in this kit's folder, with the real SETUP.EXE under its own name.
    examplekit.assemble(kit.folder, os.path.join(kit.environment.build_dir, "launch", "SETUP.EXE"))
    checked = subprocess.run([native_kitcheck(), kit.folder], capture_output=True, timeout=120)
    assert checked.returncode == 0, checked.stdout.decode() + checked.stderr.decode()
    assert b"0 errors, 0 warnings, 0 notes" in checked.stdout, checked.stdout

    installed = os.path.join(kit.environment.prefix, "drive_c", "Program Files (x86)",
                             *examplekit.INSTALLED_FILE)
    assert not os.path.exists(installed)
    first = kit.run("/D", timeout=300)
    assert first.returncode == 0
    assert loglines.block(loglines.LAUNCHING("C:\\windows\\System32\\msiexec.exe /i ExampleTool.msi /qn")) \
        in first.log, first.log
    assert os.path.getsize(installed) == examplekit.INSTALLED_SIZE

    second = kit.run("/D", timeout=300)
    runs = second.log.split(loglines.BANNER_TITLE.text)
    assert len(runs) == 3, second.log
    assert loglines.block(loglines.CHECK_PATH_FOUND(0, "\\MSI:" + examplekit.PRODUCT_CODE, -1),
                          loglines.PACKAGE_INSTALLED.text) in runs[2], runs[2]
    assert loglines.LAUNCHING.prefix not in runs[2]
