// Code page facts the readers are told instead of asking the system: lead bytes and the
// conversion of UTF-16 text.
#include "host/codepage.h"

#include <gtest/gtest.h>

namespace {

// Each row gives a code page, a byte and whether that page treats the byte as the first of a pair.
// 1252, 1251 and 0 have no lead bytes, so they give 0 even for 0x81 and 0xE0.
TEST(CodePage, LeadBytesOfTheDoubleByteCodePages) {
    struct Case {
        int codePage;
        unsigned char byte;
        int lead;
    } cases[] = {
        {932, 0x80, 0}, {932, 0x81, 1}, {932, 0x9F, 1}, {932, 0xA0, 0}, {932, 0xDF, 0},
        {932, 0xE0, 1}, {932, 0xFC, 1}, {932, 0xFD, 0}, {936, 0x81, 1}, {936, 0xFE, 1},
        {936, 0xFF, 0}, {949, 0xA0, 1}, {950, 0x80, 0}, {1252, 0x81, 0}, {1251, 0xE0, 0},
        {0, 0x81, 0},
    };
    // LeadByteTestOf returns a callable, which is then applied to the byte.
    for (const Case& c : cases)
        EXPECT_EQ(LeadByteTestOf(c.codePage)(c.byte), c.lead) << c.codePage << " " << int(c.byte);
}

// A unit the code page can't show becomes '?'. For example, 0x0081 maps to byte 0x81 in 1252,
// while 0x0080 gives '?'.
TEST(CodePage, Utf16UnitsBecomeBytesOfTheCodePage) {
    struct Case {
        int codePage;
        unsigned unit;
        char byte;
    } cases[] = {
        {1252, 'A', 'A'},     {1252, 0x00E9, '\xE9'}, {1252, 0x20AC, '\x80'},
        {1252, 0x0081, '\x81'}, {1252, 0x0178, '\x9F'}, {1252, 0x0080, '?'},
        {1252, 0x0416, '?'},  {1251, 0x00E9, '?'},   {932, 'z', 'z'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnsiOfUtf16Unit(c.codePage, c.unit), c.byte) << c.codePage << " " << c.unit;
}

}  // namespace
