#!/usr/bin/env python3
"""The documents' links and contents lists, read as a Markdown viewer reads them.

    docs_links_test.py [ROOT]

Every relative link of README.md, DEVELOPING.md, CHANGES.md, PERFORMANCE.md and docs/*.md names
a file that exists and, after '#', a heading of that file (anchors made as GitHub makes them:
lower case, punctuation dropped, blanks as '-', '-1', '-2'... for a repeated heading). The
documents that have a contents list ("## Contents" under the title) list every '##' heading
after it, in order, and name only headings that exist. Links in code (fenced blocks, inline
code) are not links. Prints each fault and 'N documents, N links checked'; exits 1 on a fault.
"""

import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The documents a reader opens from the top of the checkout or the package's doc folder.
TOP_DOCUMENTS = ["README.md", "DEVELOPING.md", "CHANGES.md", "PERFORMANCE.md"]
# Those that must open with a contents list.
WITH_CONTENTS = ["README.md", "DEVELOPING.md"]

LINK = re.compile(r"\[((?:[^\[\]]|\[[^\]]*\])*)\]\(([^)\s]+)\)")
INLINE_CODE = re.compile(r"`[^`]*`")


def documents():
    names = [name for name in TOP_DOCUMENTS if os.path.exists(os.path.join(ROOT, name))]
    docs = os.path.join(ROOT, "docs")
    if os.path.isdir(docs):
        names += sorted("docs/" + name for name in os.listdir(docs) if name.endswith(".md"))
    return names


def prose_lines(text):
    """(line number, line) of the lines outside fenced code blocks."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchor_of(heading):
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def headings(text):
    """[(level, title, anchor)] in order, repeated anchors numbered as GitHub numbers them."""
    seen = {}
    found = []
    for _, line in prose_lines(text):
        match = re.match(r"(#{1,6}) (.*)$", line)
        if not match:
            continue
        base = anchor_of(match.group(2))
        count = seen.get(base, 0)
        seen[base] = count + 1
        found.append((len(match.group(1)), match.group(2), base if count == 0 else
                      "%s-%d" % (base, count)))
    return found


def links(text):
    """(line number, target) of every link outside code; a link may run over a line break, so
    each paragraph is read as one line (numbered by its first), each table row as itself."""
    paragraph, first = [], 0
    for number, line in list(prose_lines(text)) + [(0, "")]:
        if line.strip() and not line.startswith("#") and not line.startswith("|"):
            if not paragraph:
                first = number
            paragraph.append(line.strip())
            continue
        joined = " ".join(paragraph)
        paragraph = []
        for match in LINK.finditer(INLINE_CODE.sub("", joined)):
            yield first, match.group(2)
        if line.startswith("|"):  # a table row is a paragraph of its own
            for match in LINK.finditer(INLINE_CODE.sub("", line)):
                yield number, match.group(2)


def read(name):
    with open(os.path.join(ROOT, name), encoding="utf-8") as stream:
        return stream.read()


def check_links(name, text, faults):
    checked = 0
    for number, target in links(text):
        if re.match(r"[a-z]+:", target):
            continue  # a web address
        checked += 1
        path, _, anchor = target.partition("#")
        resolved = os.path.normpath(os.path.join(os.path.dirname(os.path.join(ROOT, name)), path)) \
            if path else os.path.join(ROOT, name)
        where = "%s:%d: link %s" % (name, number, target)
        if not os.path.exists(resolved):
            faults.append(where + ": no such file")
            continue
        if anchor:
            if not resolved.endswith(".md"):
                faults.append(where + ": an anchor into a file that is no document")
            elif anchor not in [a for _, _, a in headings(read(os.path.relpath(resolved, ROOT)))]:
                faults.append(where + ": no such heading in " + os.path.relpath(resolved, ROOT))
    return checked


def check_contents(name, text, faults):
    found = headings(text)
    titles = [title for _, title, _ in found]
    if "Contents" not in titles:
        if name in WITH_CONTENTS or name.startswith("docs/"):
            faults.append(name + ": no contents list ('## Contents' under the title)")
        return
    lines = text.split("\n")
    start = lines.index("## Contents") + 1
    listed, nested = [], []
    for line in lines[start:]:
        if line.startswith("#"):
            break
        match = re.match(r"( *)- \[.*\]\(#([^)]+)\)\s*$", line)
        if match:
            (nested if match.group(1) else listed).append(match.group(2))
    after = found[titles.index("Contents") + 1:]
    second = [anchor for level, _, anchor in after if level == 2]
    if listed != second:
        faults.append("%s: the contents list names %s; the '##' headings are %s"
                      % (name, listed, second))
    for anchor in nested:
        if anchor not in [a for level, _, a in after if level > 2]:
            faults.append("%s: the contents list names #%s, which is no heading" % (name, anchor))


def main():
    faults = []
    checked = 0
    names = documents()
    for name in names:
        text = read(name)
        checked += check_links(name, text, faults)
        check_contents(name, text, faults)
    for fault in faults:
        print("FAIL: " + fault)
    print("%d documents, %d links checked, %d faults" % (len(names), checked, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
