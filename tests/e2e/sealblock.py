"""The seal block's layout as identity/ defines it, read from the sources, so that a test which
builds or inspects a block cannot hold other numbers than SETUP.EXE and kitcheck: MARKER (the
bitwise complement of kSealMarkerComplement), BLOCK_SIZE (kSealBlockSize), VERSION
(kSealVersion), the offsets of the header's version, block size and entry count fields and of
the first entry (sealblock.cpp, sealblock.h), and the digest's size (sha256.h). `header`,
`entries` and `block` are the tests' one reading and writing of a block's fields and entries:
each entry is a 1-byte name length, the name, a 4-byte file size and the SHA-256 digest."""

import os
import re
import struct

IDENTITY = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                        "identity")


def _source(name):
    path = os.path.join(IDENTITY, name)
    with open(path, encoding="utf-8") as f:
        return path, f.read()


def _number(source, name):
    path, text = source
    found = re.search(r"\b" + name + r"\s*=\s*(\d+)\s*;", text)
    assert found, "%s: no %s" % (path, name)
    return int(found.group(1))


def _marker(source):
    path, text = source
    found = re.search(r"kSealMarkerComplement\[kSealMarkerSize\]\s*=\s*\{([^}]*)\}", text)
    assert found, "%s: no kSealMarkerComplement" % path
    complement = [int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]{2})", found.group(1))]
    assert len(complement) == _number(source, "kSealMarkerSize"), complement
    return bytes(~value & 0xFF for value in complement)


_HEADER, _CODE = _source("sealblock.h"), _source("sealblock.cpp")
MARKER = _marker(_HEADER)
BLOCK_SIZE = _number(_HEADER, "kSealBlockSize")
VERSION = _number(_HEADER, "kSealVersion")
VERSION_OFFSET = _number(_CODE, "kVersionOffset")
SIZE_OFFSET = _number(_CODE, "kBlockSizeOffset")
COUNT_OFFSET = _number(_CODE, "kCountOffset")
ENTRIES_OFFSET = _number(_HEADER, "kSealHeaderSize")
DIGEST_SIZE = _number(_source("sha256.h"), "kSize")


def header(block):
    """(version, block size field, entry count) of a block."""
    return tuple(struct.unpack_from("<I", block, offset)[0]
                 for offset in (VERSION_OFFSET, SIZE_OFFSET, COUNT_OFFSET))


def entries(block):
    """([(name, file size, digest)] of the block's entry count, the offset after the last)."""
    found, at = [], ENTRIES_OFFSET
    for _ in range(header(block)[2]):
        length = block[at]
        name = block[at + 1:at + 1 + length].decode("latin-1")
        size, = struct.unpack_from("<I", block, at + 1 + length)
        digest = block[at + 5 + length:at + 5 + length + DIGEST_SIZE]
        found.append((name, size, digest))
        at += 5 + length + DIGEST_SIZE
    return found, at


def block(files, version=VERSION):
    """A whole block naming `files` [(name, file size, digest)], the INI first, zeros after."""
    data = bytearray(BLOCK_SIZE)
    data[:len(MARKER)] = MARKER
    for offset, value in ((VERSION_OFFSET, version), (SIZE_OFFSET, BLOCK_SIZE), (COUNT_OFFSET, len(files))):
        struct.pack_into("<I", data, offset, value)
    at = ENTRIES_OFFSET
    for name, size, digest in files:
        entry = bytes([len(name)]) + name.encode("latin-1") + struct.pack("<I", size) + digest
        data[at:at + len(entry)] = entry
        at += len(entry)
    assert at <= BLOCK_SIZE, "the files do not fit a block"
    return bytes(data)
