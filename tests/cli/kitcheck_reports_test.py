#!/usr/bin/env python3
"""kitcheck's JSON and SARIF reports, read back as a user's tool reads them.

    kitcheck_reports_test.py KITCHECK

The JSON report of one kit is compared whole, field by field, with what SETUP.EXE will do on
each kind of Windows for the values given; the SARIF report of the same kit is checked against
the SARIF 2.1.0 schema by the SARIF multitool (installed by scripts/install-deps.sh) and,
whether or not that tool is at hand, for the structure the schema requires and for the same
findings as the JSON report. Prints 'N passed, N failed'.
"""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import traceback

VALIDATOR = "/opt/launch-tools/sarif/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"

INI_LINES = [
    b"[Control]",
    b"EnableDebug=No",
    b"[Windows NT - Privileged]",
    b"Command=%SystemRoot%\\System32\\msiexec.exe /i Tool.msi /qn TAG=%BUILD_TAG%",
    b"CheckPath=$PROGFILES$\\Tool\\tool.exe;1024, $INSDIRLONG$\\DONE-$YYYY$.TXT, ;12",
    b"FreeSpace=\\DRIVE_C:;10, \\DRIVE_%DATADRIVE%",
    b"Visible=No",
    b"[Windows NT - Non-Privileged]",
    b"MessageTitle=Caf\xe9 Tool",
    b"MessageText=Ask an administrator.",
    b"[Windows 98]",
    b"MessageText=Not supported.",
]

OPTIONS = ["--date", "2007-08-21T14:05", "--progfiles", "P:\\Programs", "--insdir", "E:\\KIT",
           "--insdir-long", "E:\\Kit Folder", "--env", "BUILD_TAG=b42", "--env", "DATADRIVE=D:"]


def make_kit(root):
    kit = os.path.join(root, "kit")
    os.makedirs(kit)
    with open(os.path.join(kit, "SETUP.INI"), "wb") as out:
        out.write(b"\r\n".join(INI_LINES) + b"\r\n")
    with open(os.path.join(kit, "tool.msi"), "wb") as out:  # the package the Command names
        out.write(b"MSI")
    with open(os.path.join(kit, "RuzIreDE.LKP"), "wb") as out:  # code page 1252
        out.write(b'46BDA767 0 "5.00 FT2" "5.00 FT2 (Ausgabe f\xfcr Deutschland)"\r\n'
                  b'0 0 "Ask an administrator." "Fragen Sie einen Administrator."\r\n')
    with open(os.path.join(kit, "ruzireru.lkp"), "wb") as out:  # code page 1251
        out.write(b'46BDA767 0 "5.00 FT2" "5.00 FT2 (\xf0\xf3\xf1)"\r\n')
    return kit


# The seal block as identity/ lays it out (the end-to-end tests' sealblock module reads the
# layout from the sources): the utility carries one block, which a seal fills.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
import sealblock  # noqa: E402


def seal_setup(kit, files):
    """Writes a SETUP.EXE whose seal names `files` [(name as sealed, bytes)], the INI first;
    the bytes around the block stand for the rest of the program."""
    block = sealblock.block([(name, len(data), hashlib.sha256(data).digest()) for name, data in files])
    with open(os.path.join(kit, "SETUP.EXE"), "wb") as out:
        out.write(b"MZ" + bytes(510) + block + bytes(512))


def kit_file(kit, name):
    with open(os.path.join(kit, name), "rb") as f:
        return f.read()


def run(kitcheck, form, kit, extra=()):
    completed = subprocess.run([kitcheck, "--format", form] + OPTIONS + list(extra) + [kit],
                               capture_output=True, timeout=60)
    assert completed.stderr == b"", completed.stderr
    return completed.returncode, completed.stdout


NOTHING_TO_LAUNCH = [{"outcome": "nothing to launch", "code": 50}]


def no_checks(name, found=False, message=None):
    return {"name": name, "section_found": found, "command": None, "command_expanded": None,
            "visible": True, "message": message, "path_checks": [], "space_checks": [],
            "ignored_entries": [], "quiet_exit_codes": NOTHING_TO_LAUNCH}


def test_json_report_tells_everything(kitcheck, root):
    kit = make_kit(root)
    sealed = [("SETUP.INI", kit_file(kit, "SETUP.INI")),
              ("RuzIreDE.LKP", kit_file(kit, "RuzIreDE.LKP")),
              ("RuzIreRU.LKP", kit_file(kit, "ruzireru.lkp"))]  # named as SETUP.EXE names it
    seal_setup(kit, sealed)
    status, output = run(kitcheck, "json", kit)
    assert status == 1, status  # the entry ";12" is an error
    report = json.loads(output.decode("utf-8"))
    ini = os.path.join(kit, "SETUP.INI")
    assert report["kit"] == kit and report["ini"] == ini, (report["kit"], report["ini"])
    assert report["utility"] == "SETUP.EXE"
    assert report["date"] == "2007-08-21T14:05"
    assert report["folders"] == {"progfiles": "P:\\Programs", "insdir": "E:\\KIT",
                                 "insdir_long": "E:\\Kit Folder"}
    assert report["environment"]["BUILD_TAG"] == "b42"
    assert report["environment"]["SystemRoot"] == "C:\\Windows"

    privileged = {
        "name": "Windows NT - Privileged", "section_found": True,
        "command": "%SystemRoot%\\System32\\msiexec.exe /i Tool.msi /qn TAG=%BUILD_TAG%",
        "command_expanded": "C:\\Windows\\System32\\msiexec.exe /i Tool.msi /qn TAG=b42",
        "visible": False, "message": None,
        "path_checks": [
            {"text": "$PROGFILES$\\Tool\\tool.exe", "kind": "path",
             "expanded": "P:\\Programs\\Tool\\tool.exe", "number": 1024, "never_holds": None},
            {"text": "$INSDIRLONG$\\DONE-$YYYY$.TXT", "kind": "path",
             "expanded": "E:\\Kit Folder\\DONE-2007.TXT", "number": -1, "never_holds": None}],
        "space_checks": [
            {"text": "C:", "kind": "drive", "drive": "C", "number": 10, "never_holds": None},
            {"text": "%DATADRIVE%", "kind": "drive", "drive": "D", "number": -1, "never_holds": None}],
        "ignored_entries": [";12"],
        "quiet_exit_codes": [
            {"outcome": "already installed", "code": 0},
            {"outcome": "not enough disk space", "code": 112},
            {"outcome": "program ran to its end", "code": "program"},
            {"outcome": "program could not be started", "code": "start error"},
            {"outcome": "Windows shut down during the wait", "code": 1115}],
    }
    expected = [
        no_checks("Windows 95"),
        no_checks("Windows 98", True, {"title": "Orvanex - SETUP.EXE", "text": "Not supported."}),
        privileged,
        no_checks("Windows NT - Non-Privileged", True,
                  {"title": "Caf\u00e9 Tool", "text": "Ask an administrator."}),
        no_checks("Unrecognized"),
    ]
    for got, want in zip(report["categories"], expected):
        assert got == want, [(k, got.get(k), want.get(k)) for k in set(got) | set(want)
                             if got.get(k) != want.get(k)]
    assert len(report["categories"]) == 5

    assert report["debug"]["enabled"] is False
    assert report["debug"]["log_always"] is False
    # The Privileged section installs and Elevate is not set: administrators under UAC are
    # asked for rights.
    assert report["uac"] == {
        "elevate": True, "prompted": True,
        "explanation": "prompted for administrator rights unless a CheckPath check of Windows NT "
                       "- Privileged finds the package; the elevated run takes Windows NT - "
                       "Privileged; declined or with /Q, an administrator under UAC (a limited "
                       "token) takes Windows NT - Non-Privileged"}, report["uac"]
    assert report["debug"]["log"] == "E:\\KIT\\SETUP.TXT"
    # Where a kit folder cannot be written, SETUP.EXE logs in the temporary folder instead,
    # naming the kit by its long folder.
    assert report["debug"]["log_place"] == (
        'beside the kit, E:\\KIT\\SETUP.TXT (where the kit folder cannot be written, as on a '
        'CD, in %TEMP%\\SETUP.TXT, after the line "Run log of the kit in E:\\Kit Folder, which '
        'cannot be written")')
    assert report["lookup"] == {
        "files": ["RuzIreDE.LKP", "RuzIreRU.LKP"],
        "forced_language": "DE",
        "version_texts": {"DE": "5.00 FT2 (Ausgabe f\u00fcr Deutschland)",
                          "RU": "5.00 FT2 (\u0440\u0443\u0441)"},
        "box_texts": {  # in the order of the categories: Windows 98 before Windows NT
            "DE": {"translated": ["Ask an administrator."],
                   "missing": ["Not supported.", "Caf\u00e9 Tool"]},
            "RU": {"translated": [],
                   "missing": ["Not supported.", "Caf\u00e9 Tool", "Ask an administrator."]}},
    }, report["lookup"]

    column = 11 + INI_LINES[4].decode().split("=", 1)[1].rindex(";12")
    findings = [(f["code"], f["severity"], os.path.basename(f["file"]), f["line"], f["column"])
                for f in report["findings"]]
    assert sorted(findings) == sorted([
        ("KC105", "error", "SETUP.INI", 5, column),
        ("KC224", "warning", "RuzIreDE.LKP", 0, 0),
        ("KC301", "note", "SETUP.INI", 0, 0),
        ("KC301", "note", "SETUP.INI", 0, 0),
    ]), findings
    for finding in report["findings"]:
        assert finding["file"] in (ini, os.path.join(kit, "RuzIreDE.LKP")), finding
        assert finding["message"] and finding["hint"], finding

    assert report["seal"] == {
        "executable": os.path.join(kit, "SETUP.EXE"), "state": "sealed", "detail": None,
        "signed": False, "sealed_now": False,
        "files": [{"name": name, "size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
                  for name, data in sealed],
        "matches": True, "mismatches": []}, report["seal"]


def required(node, path, *names):
    for name in names:
        assert name in node, "%s lacks %s" % (path, name)


def test_sarif_report_meets_the_schema(kitcheck, root):
    kit = make_kit(root)
    with open(os.path.join(kit, "RuzIreES.LKP"), "wb") as out:
        out.write(b'0 0 "a" "b"\n0 ; 0 "c" "d"\n')
    # Sealed with another INI: SETUP.EXE would launch nothing.
    seal_setup(kit, [("SETUP.INI", b"[Windows 98]\r\n")])
    # The notes on categories without a section are ignored: SARIF marks them suppressed.
    status, output = run(kitcheck, "sarif", kit, ["--ignore", "KC301"])
    assert status == 1, status
    sarif_path = os.path.join(root, "report.sarif")
    with open(sarif_path, "wb") as out:
        out.write(output)
    log = json.loads(output.decode("utf-8"))

    # What the 2.1.0 schema requires of every log, run, tool, rule and result.
    required(log, "log", "version", "runs")
    assert log["version"] == "2.1.0"
    assert len(log["runs"]) == 1
    run_ = log["runs"][0]
    required(run_, "run", "tool", "results")
    required(run_["tool"], "tool", "driver")
    required(run_["tool"]["driver"], "driver", "name")
    # The driver's version is kitcheck's own, as --version prints it.
    version = subprocess.run([kitcheck, "--version"], capture_output=True, text=True).stdout.split()[-1]
    assert run_["tool"]["driver"]["version"] == version, (run_["tool"]["driver"]["version"], version)
    rules = run_["tool"]["driver"]["rules"]
    ids = [rule["id"] for rule in rules]
    assert len(set(ids)) == len(ids)
    for result in run_["results"]:
        required(result, "result", "message", "ruleId", "level", "locations")
        assert result["level"] in ("error", "warning", "note")
        assert rules[result["ruleIndex"]]["id"] == result["ruleId"]
        assert rules[result["ruleIndex"]]["defaultConfiguration"]["level"] == result["level"]
        location = result["locations"][0]["physicalLocation"]
        uri = location["artifactLocation"]["uri"]
        assert uri.startswith("file:///"), uri
        assert os.path.exists(uri[len("file://"):].replace("%20", " ")), uri
        if "region" in location:
            assert location["region"]["startLine"] >= 1
            assert location["region"]["startColumn"] >= 1

    # The same findings as the JSON report, and the same seal as the run's property.
    _, json_output = run(kitcheck, "json", kit, ["--ignore", "KC301"])
    report = json.loads(json_output.decode("utf-8"))
    findings = report["findings"]
    suppressed = [(r["ruleId"], r["suppressions"]) for r in run_["results"] if "suppressions" in r]
    assert suppressed and all(code == "KC301" and kinds[0]["kind"] == "external"
                              for code, kinds in suppressed), suppressed
    assert [f["code"] for f in findings if f["ignored"] == "option"] == [c for c, _ in suppressed]
    assert report["counts"]["ignored"] == len(suppressed), report["counts"]
    assert [(r["ruleId"], r["locations"][0]["physicalLocation"].get("region", {}).get("startLine", 0))
            for r in run_["results"]] == [(f["code"], f["line"]) for f in findings]
    assert ("KC109", 2) in [(f["code"], f["line"]) for f in findings]
    assert [(f["code"], os.path.basename(f["file"]), f["line"]) for f in findings
            if f["code"] == "KC111"] == [("KC111", "RuzIreDE.LKP", 0), ("KC111", "RuzIreES.LKP", 0),
                                         ("KC111", "SETUP.INI", 0), ("KC111", "ruzireru.lkp", 0)]
    assert run_["properties"]["seal"] == report["seal"]
    assert report["seal"]["matches"] is False and report["seal"]["mismatches"][0] == {
        "file": "SETUP.INI", "reason": "changed size"}, report["seal"]

    if not os.access(VALIDATOR, os.X_OK):
        print("note: no SARIF validator at %s: only the schema's required structure was checked"
              % VALIDATOR)
        return
    checked = os.path.join(root, "validation.sarif")
    completed = subprocess.run([VALIDATOR, "validate", sarif_path, "-o", checked],
                               capture_output=True, text=True, timeout=300)
    assert completed.returncode == 0, completed.stdout + completed.stderr
    with open(checked, encoding="utf-8-sig") as f:
        validation = json.load(f)
    errors = [r for run_ in validation["runs"] for r in run_.get("results", [])
              if r.get("level", "warning") == "error"]
    assert not errors, json.dumps(errors, indent=1)


def main():
    kitcheck = os.path.abspath(sys.argv[1])
    tests = [test_json_report_tells_everything, test_sarif_report_meets_the_schema]
    passed = failed = 0
    for test in tests:
        root = tempfile.mkdtemp(prefix="kitcheck-cli-")
        try:
            test(kitcheck, root)
            passed += 1
            print("PASS", test.__name__)
        except Exception:
            failed += 1
            print("FAIL", test.__name__)
            traceback.print_exc()
        finally:
            shutil.rmtree(root, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
