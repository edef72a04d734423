// Code page facts for the readers that are told the code page. Lead-byte ranges are those of
// Windows' own tables for its four double-byte code pages; the 1252 table covers the 27
// characters that code page places in 0x80-0x9F (the rest of 0xA0-0xFF is Latin-1).
#include "host/codepage.h"

namespace {

int NoLeadBytes(unsigned char) { return 0; }

// Shift-JIS (932).
int ShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// GBK (936), Unified Hangul Code (949) and Big5 (950) all open a character with 0x81-0xFE.
int HighLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// Code page 1252's bytes 0x80-0x9F and the characters they stand for; 0 marks the five bytes
// the code page leaves undefined, which Windows maps to the C1 controls of the same value.
const unsigned short kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

LeadByteTest LeadByteTestOf(int codePage) {
    switch (codePage) {
    case 932:
        return ShiftJisLeadByte;
    case 936:
    case 949:
    case 950:
        return HighLeadByte;
    default:
        return NoLeadBytes;
    }
}

char AnsiOfUtf16Unit(int codePage, unsigned unit) {
    if (unit < 0x80) return char(unit);
    if (codePage != 1252) return '?';
    if (unit >= 0xA0 && unit <= 0xFF) return char(unit);
    for (unsigned i = 0; i < 32; ++i) {
        unsigned character = kWindows1252High[i] ? kWindows1252High[i] : 0x80 + i;
        if (character == unit) return char(0x80 + i);
    }
    return '?';
}
