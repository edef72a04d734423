"""kitrun's command line: runs a kit under Wine as one kind of machine and reports each run.

    kitrun KIT [options]

The options are the parser's arguments below, one call each, which --help prints; a test holds
them against kitrun(1) and the guide's table of kitrun's options.

Exit status: 0 when every run behaved, 1 when one did not (a launched program that ended with
a code not expected, a launch that failed, a crash, a box left open, a timeout, a utility that
could not be started), 2 for a usage error or a kit that cannot be run.
"""

import argparse
import json
import os
import sys

from . import VERSION
from .run import KitRunner, Options, PERSONAS, parse_expected


def parse(arguments):
    parser = argparse.ArgumentParser(
        prog="kitrun", description="Runs a kit of the launch utility under Wine as one kind of "
        "machine and reports the log, the message boxes, the command launched, the exit codes and "
        "the files written under Program Files.")
    parser.add_argument("kit", metavar="KIT", help="the kit folder")
    parser.add_argument("--as", dest="persona", default="nt-admin", choices=sorted(PERSONAS),
                        help="the kind of machine (default nt-admin)")
    parser.add_argument("--locale", metavar="ll_CC", help="the user's locale, e.g. de_DE")
    parser.add_argument("--exe", default="SETUP.EXE", metavar="NAME",
                        help="the utility's file name in the kit (default SETUP.EXE)")
    parser.add_argument("--runs", type=int, default=1, metavar="N",
                        help="runs in the same prefix (2: install, then find it installed)")
    parser.add_argument("--args", default="/D", metavar="ARGS",
                        help='the utility\'s command line (default "/D"; "" for none)')
    parser.add_argument("--press", choices=("OK", "close"),
                        help="what to do with a message box; without it a box counts as left open")
    parser.add_argument("--screenshot", metavar="DIR", help="save each message box as a PNG file here")
    parser.add_argument("--timeout", type=float, default=120, metavar="S",
                        help="seconds a run may take (default 120)")
    parser.add_argument("--format", choices=("text", "json"), default="text",
                        help="the report's form (default text)")
    parser.add_argument("--build", metavar="DIR",
                        help="a Windows build folder of the source tree (default: the checkout's "
                        "build/windows, else the installed package's files)")
    parser.add_argument("--keep", action="store_true", help="keep the prefix (its path is printed)")
    parser.add_argument("--expect-exit", metavar="N[,N...]",
                        help="the exit codes of the launched program that pass, and launch-error "
                        "for a launch that fails (default 0,3010,1641)")
    parser.add_argument("--no-cache", action="store_true",
                        help="make a new prefix for this try instead of copying the cached one")
    parser.add_argument("--version", action="version", version="kitrun " + VERSION)
    options = parser.parse_args(arguments)
    if options.runs < 1:
        parser.error("--runs wants a number of at least 1")
    if options.locale and not (len(options.locale) == 5 and options.locale[2] == "_"):
        parser.error("--locale wants a locale such as de_DE")
    if not os.path.isdir(options.kit):
        parser.error("no kit folder at %s" % options.kit)
    if options.expect_exit is not None:
        try:
            options.expect_exit = parse_expected(options.expect_exit)
        except ValueError as error:
            parser.error("--expect-exit: %s" % error)
    return options


def write_text(report, out):
    out.write("kitrun %s: %s in %s as %s (%s)\n" % (
        report["kitrun"], report["utility"], report["kit"], report["persona"], report["persona_note"]))
    if report["utility_supplied"]:
        out.write("The kit holds no %s: kitrun's own copy ran in it.\n" % report["utility"])
    out.write("Locale %s, command line %r\n" % (report["locale"] or "Wine's default", report["arguments"]))
    expected = []
    if report["expected_exit_codes"]:
        codes = [str(code) for code in report["expected_exit_codes"]]
        expected.append("exit code %s of the launched program" % " or ".join(
            [", ".join(codes[:-1]), codes[-1]] if len(codes) > 1 else codes))
    if report["launch_error_expected"]:
        expected.append("a launch that fails")
    out.write("Expected: %s\n" % ", or ".join(expected))
    prefix = report["prefix"]
    if prefix:
        out.write("Prefix: %s (ready in %.1f s)\n" % ({
            "cache": "a copy of the cached pristine prefix",
            "made": "a copy of the pristine prefix, made now and cached",
            "new": "made for this try alone"}[prefix["source"]], prefix["seconds"]))
    for run in report["runs"]:
        out.write("\nRun %d of %d (%.1f s)\n" % (run["number"], len(report["runs"]), run["seconds"]))
        code = run["utility_exit_code"]
        out.write("  Utility exit code : %s\n" % ("none" if code is None else code))
        out.write("  Command           : %s\n" % (run["command"] or "none in the log"))
        out.write("  Command line      : %s\n" % (run["command_line"] or "nothing launched"))
        launched = run["launched"]
        if launched:
            code = launched["exit_code"]
            out.write("  Launched program  : %s, exit code %s\n"
                      % (launched["image"], "none (still running)" if code < 0 else code))
        else:
            out.write("  Launched program  : none\n")
        if not run["boxes"]:
            out.write("  Message boxes     : none\n")
        for box in run["boxes"]:
            out.write("  Message box       : title %r, text %r, %s%s\n" % (
                box["title"], box["text"], box["action"],
                ", picture " + box["screenshot"] if box["screenshot"] else ""))
        files = run["program_files"]
        if not files["created"] and not files["changed"]:
            out.write("  Program Files     : nothing created or changed\n")
        for path in files["created"]:
            out.write("  Program Files     : created %s\n" % path)
        for path in files["changed"]:
            out.write("  Program Files     : changed %s\n" % path)
        out.write("  Verdict           : %s\n" % run["verdict"])
        if run["wine_cannot_show"]:
            out.write("  Wine cannot show  : %s\n" % run["wine_cannot_show"])
        out.write("  Log\n")
        for line in run["log"].rstrip("\n").split("\n") if run["log"] else ["(none written)"]:
            out.write("    %s\n" % line)
        out.write("  Result            : %s\n" % ("; ".join(run["problems"]) or "behaved"))
    out.write("\n%s\n" % ("every run behaved" if report["ok"] else "a run did not behave"))


def main(arguments=None):
    options = parse(sys.argv[1:] if arguments is None else arguments)
    expected = {}
    if options.expect_exit is not None:
        expected = {"expect_exit": options.expect_exit[0],
                    "expect_launch_error": options.expect_exit[1]}
    try:
        runner = KitRunner(Options(
            options.kit, persona=options.persona, locale=options.locale, exe=options.exe,
            runs=options.runs, args=options.args, press=options.press,
            screenshot=options.screenshot, timeout=options.timeout, build=options.build,
            keep=options.keep, cache=not options.no_cache, **expected))
        report = runner.run()
    except (OSError, ValueError) as error:
        sys.stderr.write("kitrun: %s\n" % error)
        return 2
    if options.format == "json":
        json.dump(report, sys.stdout, indent=2, ensure_ascii=False)
        sys.stdout.write("\n")
    else:
        write_text(report, sys.stdout)
    if options.keep:
        sys.stderr.write("kitrun: prefix kept in %s\n" % runner.environment.root)
    return 0 if report["ok"] else 1
