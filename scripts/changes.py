#!/usr/bin/env python3
"""CHANGES.md as the package needs it: the newest version, or the Debian changelog made from
every version's entry (the package's changelog.gz, so the two never disagree).

    python3 scripts/changes.py --version     # 1.1.0
    python3 scripts/changes.py --date        # 2026-12-14, the newest version's date
    python3 scripts/changes.py --debian      # the Debian changelog, newest entry first

Each version is a heading `## X.Y.Z (YYYY-MM-DD)` followed by its changes, one item ('- ') each;
an item may run over several lines. Markup is dropped in the Debian changelog: backticks, and
links keep their text.
"""

import datetime
import os
import re
import sys
import textwrap

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHANGES = os.path.join(ROOT, "CHANGES.md")
PACKAGE = "launch-kit-tools"
MAINTAINER = "Orvanex Software <kits@orvanex.invalid>"
HEADING = re.compile(r"## (\d+\.\d+\.\d+) \((\d{4}-\d\d-\d\d)\)$")


def versions(path=CHANGES):
    """[(version, date, [change text])] in the file's order, the newest first."""
    with open(path, encoding="utf-8") as stream:
        lines = stream.read().split("\n")
    found = []
    for line in lines:
        if line.startswith("## "):
            match = HEADING.match(line)
            if not match:
                raise ValueError("%s: a version heading reads '## X.Y.Z (YYYY-MM-DD)': %r"
                                 % (path, line))
            found.append((match.group(1), match.group(2), []))
        elif found and line.startswith("- "):
            found[-1][2].append(line[2:].strip())
        elif found and line.startswith("  ") and found[-1][2]:
            found[-1][2][-1] += " " + line.strip()
    if not found:
        raise ValueError("%s names no version" % path)
    return found


def plain(text):
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    return text.replace("`", "")


def debian_changelog(path=CHANGES):
    entries = []
    for version, date, changes in versions(path):
        day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
        items = "\n".join(textwrap.fill(plain(change), width=78, initial_indent="  * ",
                                        subsequent_indent="    ", break_on_hyphens=False)
                          for change in changes)
        entries.append("%s (%s) unstable; urgency=medium\n\n%s\n\n -- %s  %s\n" % (
            PACKAGE, version, items, MAINTAINER, day.strftime("%a, %d %b %Y %H:%M:%S +0000")))
    return "\n".join(entries)


def main():
    option = sys.argv[1] if len(sys.argv) == 2 else ""
    if option == "--version":
        print(versions()[0][0])
    elif option == "--date":
        print(versions()[0][1])
    elif option == "--debian":
        sys.stdout.write(debian_changelog())
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
