#!/usr/bin/env python3
"""Runs a walkthrough of the guide as a reader follows it: the commands it shows, in order, and
the output it shows, held against what they print.

    walkthrough.py DOCUMENT NAME FOLDER

The walkthrough lies in DOCUMENT between the lines "<!-- walkthrough NAME -->" and
"<!-- end of walkthrough NAME -->". Its ```sh blocks are the commands: they run as one bash
script (errexit, nounset, pipefail) in FOLDER, with the PATH of the caller. Its ```text blocks
are output: each of their lines must be a line that the commands print (standard output and
error together), in the order shown; other lines may lie between them. Exits 1, with the
commands' output, when a command fails or a line shown is not printed.
"""

import re
import subprocess
import sys


def blocks(document, name):
    """The walkthrough's fenced blocks: (language, text) in order."""
    with open(document, encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"^<!-- walkthrough %s -->\n(.*?)^<!-- end of walkthrough %s -->$"
                      % (re.escape(name), re.escape(name)), text, re.S | re.M)
    if not match:
        sys.exit("walkthrough: %s holds no walkthrough %s" % (document, name))
    return re.findall(r"^```(\w*)\n(.*?)^```$", match.group(1), re.S | re.M)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    document, name, folder = sys.argv[1:]
    found = blocks(document, name)
    script = "".join(text for language, text in found if language == "sh")
    shown = [line for language, text in found if language == "text"
             for line in text.splitlines() if line.strip()]
    if not script.strip() or not shown:
        sys.exit("walkthrough: %s's walkthrough %s shows no commands or no output"
                 % (document, name))
    result = subprocess.run(["bash", "-c", "set -euo pipefail\n" + script], cwd=folder,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            timeout=600)
    printed = result.stdout.splitlines()
    if result.returncode != 0:
        sys.exit("walkthrough: %s's walkthrough %s: a command failed (status %d):\n%s"
                 % (document, name, result.returncode, result.stdout))
    at = 0
    for line in shown:
        while at < len(printed) and printed[at] != line:
            at += 1
        if at == len(printed):
            sys.exit("walkthrough: %s's walkthrough %s shows a line its commands do not print "
                     "(or not in that order):\n  %s\nThey print:\n%s"
                     % (document, name, line, result.stdout))
        at += 1
    print("walkthrough %s of %s: its commands ran and printed the %d lines it shows"
          % (name, document, len(shown)))


if __name__ == "__main__":
    main()
