#!/usr/bin/env python3
"""The man page setup.ini(5) as `man` shows it, held against the guide it is made from.

    manpage_test.py

scripts/manpage.py makes the page from docs/ini-format.md, the exit codes of docs/deploying.md
and the run log's lines of docs/run-log.md, whose tables the unit tests hold against the code.
Here the page is rendered as lintian renders it (no warning allowed), and every cell of every
table of those parts, every heading and every code line must be in what a reader sees, so a
row, a section or an example the page drops fails. Prints 'N checks, N faults'.
"""

import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import manpage  # noqa: E402


def render(page, warnings):
    with tempfile.NamedTemporaryFile("w", suffix=".5", delete=False) as out:
        out.write(page)
    try:
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        arguments = ["man", "-E", "UTF-8", "-l", out.name] if not warnings else \
            ["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", out.name]
        result = subprocess.run(arguments, capture_output=True, text=True, env=env, timeout=60)
        return result.stdout, result.stderr
    finally:
        os.unlink(out.name)


def plain(markdown):
    """What a reader sees of a piece of Markdown: no backticks, links as their text."""
    return re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", markdown).replace("`", "")


def flat(text):
    """Text with its line breaks and runs of blanks as one blank, and a word broken after its
    hyphen at a line end joined again."""
    text = re.sub(r"-\n\s*", "-", text)
    return " ".join(text.split())


def expected_texts():
    """(where, text) of each cell of a table's rows, heading and code line of the parts the
    page holds."""
    for name, heading, _ in manpage.PARTS:
        fenced, previous, table_row = False, "", 0
        for line in manpage.part(name, heading):
            where = "%s, %s" % (name, heading or "whole")
            if line.startswith("```"):
                fenced = not fenced
            elif fenced or line.startswith("    "):
                if line.strip():
                    yield where, line.strip()
            elif line.startswith("|"):
                table_row = table_row + 1 if previous.startswith("|") else 0
                if table_row >= 2:  # the header row names columns, the next one is a rule
                    for cell in manpage.cells_of(line):
                        if cell:
                            yield where, plain(cell)
            elif re.match(r"#{2,4} ", line):
                title = plain(line.lstrip("#").strip())
                yield where, title.upper() if line.startswith("## ") else title
            previous = line


def main():
    faults = []
    page = manpage.page()
    _, warnings = render(page, True)
    if warnings.strip():
        faults.append("man --warnings: " + warnings.strip())
    shown, _ = render(page, False)
    # Links to other documents show their path after their text; the guide's cells do not.
    seen = flat(re.sub(r"\s+\((?:docs/)?[\w-]+\.md\)", "", shown))
    checks = 0
    for where, text in expected_texts():
        checks += 1
        if flat(text) not in seen:
            faults.append("%s: '%s' is not in the page as man shows it" % (where, text))
    if not shown.startswith("SETUP.INI(5)"):
        faults.append("the page's header: " + shown[:80])
    for fault in faults:
        print("FAIL: " + fault)
    print("%d checks, %d faults" % (checks, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
