#!/usr/bin/env python3
"""Where SETUP.EXE's bytes go: its sections as stored in the file, and the input files that fill
each section, from the linker map the Windows build writes beside it.

    size.py [--build build/windows] [--top N]

A section takes whole 512-byte blocks of the file, so a section that grows past a block
boundary costs a block; the "room" column says how many bytes fit before the next one.
"""

import argparse
import collections
import os
import re
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def pe_layout(image):
    """(bytes of headers, file alignment, [(name, virtual size, bytes in the file)])."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    count, = struct.unpack_from("<H", image, pe + 6)
    optional_size, = struct.unpack_from("<H", image, pe + 20)
    optional = pe + 24
    file_alignment, = struct.unpack_from("<I", image, optional + 36)
    headers, = struct.unpack_from("<I", image, optional + 60)
    sections = []
    for i in range(count):
        entry = optional + optional_size + 40 * i
        name = image[entry:entry + 8].rstrip(b"\0").decode("latin-1")
        virtual_size, _, raw_size = struct.unpack_from("<III", image, entry + 8)
        sections.append((name, virtual_size, raw_size))
    return headers, file_alignment, sections


def map_contributions(map_text):
    """{output section: {input file: bytes}} from a GNU ld map (discarded sections left out)."""
    lines = map_text.split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("Linker script and memory map"))
    found = collections.defaultdict(collections.Counter)
    output = None
    pending = False
    for line in lines[start:]:
        header = re.match(r"^(\.\S+|/DISCARD/)(\s|$)", line)
        if header:
            output = header.group(1)
            continue
        whole = re.match(r"^ \S+\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if whole:
            found[output][whole.group(2)] += int(whole.group(1), 16)
            pending = False
            continue
        if re.match(r"^ \S+\s*$", line):  # a long input section name; its figures follow
            pending = True
            continue
        rest = re.match(r"^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if rest and pending:
            found[output][rest.group(2)] += int(rest.group(1), 16)
        pending = False
    found.pop("/DISCARD/", None)
    return found


def short_name(path):
    """An input file as `library(member)` or a path below the build."""
    path = re.sub(r"^.*/(lib[^/]*\.a\()", r"\1", path)
    return re.sub(r"^.*/(crt\w*\.o)$", r"\1", path)


def report(build, top):
    exe = os.path.join(build, "launch", "SETUP.EXE")
    with open(exe, "rb") as f:
        image = f.read()
    headers, alignment, sections = pe_layout(image)
    lines = ["SETUP.EXE: %s bytes" % format(len(image), ","), "",
             "| section | bytes used | bytes in the file | room before the next block |",
             "|---|---|---|---|",
             "| headers | | %s | |" % format(headers, ",")]
    for name, used, stored in sections:
        room = stored - used if stored else ""
        lines.append("| %s | %s | %s | %s |" % (name, format(used, ","), format(stored, ","),
                                                 format(room, ",") if room != "" else ""))
    lines.append("")
    map_path = os.path.join(build, "launch", "SETUP.map")
    if os.path.exists(map_path):
        with open(map_path) as f:
            contributions = map_contributions(f.read())
        for name, _, _ in sections:
            inputs = contributions.get(name)
            if not inputs:
                continue
            if name == ".idata":  # one tiny member per imported function: count whole libraries
                libraries = collections.Counter()
                for path, size in inputs.items():
                    libraries[os.path.basename(re.sub(r"\(.*\)$", "", path))] += size
                inputs = libraries
            lines.append("%s, largest inputs:" % name)
            for path, size in inputs.most_common(top):
                lines.append("  %7s  %s" % (format(size, ","), short_name(path)))
            lines.append("")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "windows"))
    parser.add_argument("--top", type=int, default=12)
    options = parser.parse_args()
    print(report(options.build, options.top))


if __name__ == "__main__":
    main()
