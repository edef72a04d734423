"""The seal block in the built SETUP.EXE, read from the file as a sealing tool reads it: its
marker appears exactly once in the image, the whole block lies in initialised read-only data
that Windows maps, and it is empty (version 0, the block size, no entries, zeros)."""

import struct

# The block's marker and size (identity/sealblock.h).
MARKER = b"KitSeal\x1a" + bytes([0xC3, 0x5A, 0x1E, 0x97, 0x6B, 0xF0, 0x28, 0xD4])
BLOCK_SIZE = 1536

IMAGE_SCN_CNT_INITIALIZED_DATA = 0x00000040
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_READ = 0x40000000
IMAGE_SCN_MEM_WRITE = 0x80000000


def pe_sections(image):
    """(name, file offset, bytes mapped from the file, characteristics) of each section."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    assert image[pe:pe + 4] == b"PE\0\0"
    count, = struct.unpack_from("<H", image, pe + 6)
    optional_size, = struct.unpack_from("<H", image, pe + 20)
    table = pe + 24 + optional_size
    sections = []
    for i in range(count):
        entry = table + 40 * i
        name = image[entry:entry + 8].rstrip(b"\0").decode("latin-1")
        virtual_size, _, raw_size, raw_offset = struct.unpack_from("<IIII", image, entry + 8)
        characteristics, = struct.unpack_from("<I", image, entry + 36)
        sections.append((name, raw_offset, min(virtual_size, raw_size), characteristics))
    return sections


def test_seal_block_is_found_once_in_read_only_data(kit):
    with open(kit.path(kit.exe_name), "rb") as f:
        image = f.read()
    assert image.count(MARKER) == 1, image.count(MARKER)
    offset = image.find(MARKER)

    holding = [s for s in pe_sections(image) if s[1] <= offset and offset + BLOCK_SIZE <= s[1] + s[2]]
    assert len(holding) == 1, (hex(offset), pe_sections(image))
    name, _, _, characteristics = holding[0]
    assert characteristics & IMAGE_SCN_CNT_INITIALIZED_DATA, name
    assert characteristics & IMAGE_SCN_MEM_READ, name
    assert not characteristics & (IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE), (name, hex(characteristics))

    block = image[offset:offset + BLOCK_SIZE]
    assert struct.unpack_from("<III", block, 16) == (0, BLOCK_SIZE, 0)
    assert block[24:] == bytes(BLOCK_SIZE - 24)
