#!/usr/bin/env python3
"""The man page setup.ini(5), made from the guide: the kit format (docs/ini-format.md, whole),
the unattended run's exit codes (docs/deploying.md) and the run log's lines (docs/run-log.md).
Their tables are the ones the unit tests hold against the code's tables, so the page says what
the code does. The package build writes it; tests/docs/manpage_test.py holds it against the
same documents.

    python3 scripts/manpage.py > setup.ini.5

Only the Markdown the guide uses is read: headings, paragraphs, '- ' and '1. ' lists, tables
(as tagged paragraphs),
fenced and indented code, `code` and [links](target).
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import changes  # noqa: E402

# (document, heading of the part taken or None for all but the title and contents, the
# section heading it gets in the page or None to keep the document's own headings).
PARTS = [
    ("docs/ini-format.md", None, None),
    ("docs/deploying.md", "## The unattended command line", "EXIT STATUS"),
    ("docs/run-log.md", "## Where it is written", "RUN LOG"),
    ("docs/run-log.md", "## The banner and the lines", "RUN LOG LINES"),
    ("docs/run-log.md", "## Line breaks in logged values", "LINE BREAKS IN LOGGED VALUES"),
]
DOCUMENTATION = "/usr/share/doc/%s" % changes.PACKAGE


def read(name):
    with open(os.path.join(ROOT, name), encoding="utf-8") as stream:
        return stream.read().split("\n")


def part(name, heading):
    """The lines of one part of a document: under `heading` up to the next heading of its
    level or above, or the whole document without its title and contents list."""
    lines = read(name)
    if heading is None:
        start = 1
        if "## Contents" in lines:
            contents = lines.index("## Contents")
            end = next(i for i in range(contents + 1, len(lines)) if lines[i].startswith("## "))
            lines = lines[:contents] + lines[end:]
        return lines[start:]
    begin = lines.index(heading) + 1
    level = len(heading) - len(heading.lstrip("#"))
    end = next((i for i in range(begin, len(lines))
                if re.match(r"#{1,%d} " % level, lines[i])), len(lines))
    return lines[begin:end]


def escape(text):
    """Text for roff: backslashes, and every character outside ASCII as its Unicode escape."""
    text = text.replace("\\", "\\e")
    return "".join(c if ord(c) < 128 else "\\[u%04X]" % ord(c) for c in text)


def inline(text, source):
    """A line of Markdown as roff text: code in bold, links as their text (and, for another
    document, its path in the documentation folder, which FILES names)."""
    out = []
    for piece in re.split(r"(`[^`]*`)", text):
        if piece.startswith("`") and piece.endswith("`") and len(piece) > 1:
            out.append("\\fB" + escape(piece[1:-1]).replace("-", "\\-") + "\\fR")
            continue

        def link(match):
            target = match.group(2).split("#")[0]
            if not target or re.match(r"[a-z]+:", target):
                return match.group(1)
            where = os.path.normpath(os.path.join(os.path.dirname(source), target))
            return "%s (%s)" % (match.group(1), where)
        out.append(escape(re.sub(r"\[([^\]]*)\]\(([^)]*)\)", link, piece)))
    line = "".join(out)
    return "\\&" + line if line[:1] in (".", "'") else line


def cells_of(row):
    """The cells of a table row, trimmed; a '|' between backticks stays in its cell."""
    found, cell, in_code = [], "", False
    for c in row.strip()[1:]:
        if c == "`":
            in_code = not in_code
        if c == "|" and not in_code:
            found.append(cell.strip())
            cell = ""
        else:
            cell += c
    return found


def table(rows, source):
    """A Markdown table as tagged paragraphs, which an 80-column terminal shows whole: each row
    tagged with its first cell, its other cells below it, each after its column's heading
    (the last column's text alone)."""
    header = cells_of(rows[0])
    out = []
    for row in rows[2:]:
        cells = cells_of(row)
        out += [".TP", inline(cells[0], source)]
        for column, cell in enumerate(cells[1:], 1):
            if not cell:
                continue
            if column < len(header) - 1:
                out.append("\\fI%s\\fR: %s" % (escape(header[column]), inline(cell, source)))
                out.append(".br")
            else:
                out.append(inline(cell, source))
    return out


def convert(lines, source):
    out = []
    paragraph = []

    def flush():
        if paragraph:
            out.append(".PP")
            out.extend(inline(line, source) for line in paragraph)
            del paragraph[:]
    index = 0
    while index < len(lines):
        line = lines[index]
        if line.startswith("```"):
            flush()
            end = lines.index("```", index + 1)
            out += [".PP", ".nf", ".RS 4"] + ["\\&" + escape(code) for code in lines[index + 1:end]] \
                + [".RE", ".fi"]
            index = end + 1
            continue
        if line.startswith("    ") and not paragraph and not (out and out[-1] == ".IP"):
            flush()
            code = []
            while index < len(lines) and (lines[index].startswith("    ") or not lines[index]):
                code.append(lines[index][4:])
                index += 1
            while code and not code[-1]:
                code.pop()
            out += [".PP", ".nf", ".RS 4"] + ["\\&" + escape(text) for text in code] + [".RE", ".fi"]
            continue
        match = re.match(r"(#{2,4}) (.*)$", line)
        if match:
            flush()
            title = match.group(2).replace("`", "")
            out.append((".SH " + escape(title.upper())) if len(match.group(1)) == 2
                       else ".SS " + escape(title))
        elif line.startswith("|"):
            flush()
            rows = []
            while index < len(lines) and lines[index].startswith("|"):
                rows.append(lines[index])
                index += 1
            out += table(rows, source)
            continue
        elif re.match(r"(- |\d+\. )", line):
            flush()
            mark = "\\(bu" if line.startswith("- ") else line.split(" ")[0]
            out += [".IP %s 4" % mark, inline(line.split(" ", 1)[1], source)]
            index += 1
            while index < len(lines) and lines[index].startswith("  ") and lines[index].strip():
                out.append(inline(lines[index].strip(), source))
                index += 1
            continue
        elif not line.strip() or line.startswith("<!--"):
            flush()  # an HTML comment (an example's marker) is not shown
        else:
            paragraph.append(line.strip())
        index += 1
    flush()
    return out


def page():
    version, date, _ = changes.versions()[0]
    out = ['.TH SETUP.INI 5 "%s" "kit tools %s" "File Formats"' % (date, version),
           ".nh", ".ad l",
           ".SH NAME", "setup.ini \\- the kit format of the launch utility SETUP.EXE",
           ".SH DESCRIPTION"]
    for name, heading, title in PARTS:
        lines = part(name, heading)
        if title:
            out.append(".SH " + title)
        converted = convert(lines, name)
        if heading is None and converted[:1] == [".PP"]:
            converted = converted[1:]  # the description's first paragraph
        out += converted
    out += [".SH FILES", ".TP", ".I /usr/share/kitrun/SETUP.EXE",
            "The launch utility, to copy into a kit beside its SETUP.INI.",
            ".TP", ".I %s/" % DOCUMENTATION,
            "The kit author's guide: README.md, CHANGES.md and the reference in docs/, of which "
            "this page holds the kit format, the exit codes and the run log's lines.",
            ".SH SEE ALSO", ".BR kitcheck (1),", ".BR kitrun (1),", ".BR kitsign (1)"]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    sys.stdout.write(page())
