"""The seal block's layout as identity/sealblock.h defines it, read from that header, so that a
test which builds or inspects a block cannot hold other numbers than SETUP.EXE and kitcheck:
MARKER (the bitwise complement of kSealMarkerComplement), BLOCK_SIZE (kSealBlockSize) and
VERSION (kSealVersion)."""

import os
import re

HEADER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "identity", "sealblock.h")


def _read_layout(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()

    def number(name):
        found = re.search(r"\b" + name + r"\s*=\s*(\d+)\s*;", text)
        assert found, "%s: no %s" % (path, name)
        return int(found.group(1))

    found = re.search(r"kSealMarkerComplement\[kSealMarkerSize\]\s*=\s*\{([^}]*)\}", text)
    assert found, "%s: no kSealMarkerComplement" % path
    complement = [int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]{2})", found.group(1))]
    assert len(complement) == number("kSealMarkerSize"), complement
    return bytes(~value & 0xFF for value in complement), number("kSealBlockSize"), number("kSealVersion")


MARKER, BLOCK_SIZE, VERSION = _read_layout(HEADER)
