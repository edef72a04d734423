"""The skip reasons that README's table of the differences between Wine and Windows lists: the
texts in double quotes in its last column. The field test under Wine may skip a scenario for
these reasons only."""

import glob
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HEADING = re.compile(r"^#+ Where Wine and Windows differ\s*$")
SKIP_HEADING = re.compile(r"^#+ What each skip means\s*$")


def _documents():
    return [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))


def readme_wine_skip_reasons():
    """The quoted reasons of the table's last column, from whichever page holds the table."""
    return _table_reasons(HEADING, -1)


def readme_skip_reasons():
    """The quoted reasons of the table of what each skip means (its first column)."""
    return _table_reasons(SKIP_HEADING, 0)


def _table_reasons(heading, column):
    for path in _documents():
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        for index, line in enumerate(lines):
            if heading.match(line):
                return _reasons(lines[index + 1:], column)
    raise AssertionError("no page has the heading %r" % heading.pattern)


def _reasons(lines, column):
    reasons = set()
    in_table = False
    for line in lines:
        if line.startswith("#"):
            break
        if line.startswith("|"):
            in_table = True
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            reasons.update(re.findall(r'"([^"]+)"', cells[column]))
        elif in_table:
            break
    return reasons
