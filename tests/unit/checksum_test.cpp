// Text keys: the published CRC-32/BZIP2 check values, unsigned bytes, the NUL end, and the
// table engine against a bit-at-a-time computation of the same CRC.
#include "identity/checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The same CRC one bit at a time, without a table: an independent check of the engine.
std::uint32_t BitwiseCrc(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= std::uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return ~crc;
}

TEST(TextKey, ReferenceValues) {
    struct Case { const char* text; std::uint32_t key; } cases[] = {
        {"", 0x00000000u},
        {"abc", 0x648CBB73u},
        {"123456789", 0xFC891918u},
        {"5.00 FT2", 0x46BDA767u},
    };
    for (const Case& c : cases) EXPECT_EQ(TextKey(c.text), c.key) << '"' << c.text << '"';
}

TEST(TextKey, HighBytesCountAsUnsigned) {
    EXPECT_EQ(TextKey("\xE9"), BitwiseCrc("\xE9"));
    EXPECT_EQ(TextKey("i"), BitwiseCrc("i"));
    EXPECT_NE(TextKey("\xE9"), TextKey("i"));  // 0xE9 and 0x69 differ only in the top bit
    EXPECT_EQ(TextKey("caf\xE9 \xFF\x80"), BitwiseCrc("caf\xE9 \xFF\x80"));
}

TEST(TextKey, StopsAtTheFirstNul) {
    const std::string withNul("abc\0def", 7);
    EXPECT_EQ(TextKey(withNul.c_str()), 0x648CBB73u);
}

TEST(TextKey, MatchesTheBitwiseCrcOverEveryByteValue) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += char(byte);
    EXPECT_EQ(TextKey(all.c_str()), BitwiseCrc(all));
    for (std::size_t length = 1; length < all.size(); length += 37) {
        const std::string part = all.substr(all.size() - length);
        EXPECT_EQ(TextKey(part.c_str()), BitwiseCrc(part)) << "last " << length << " bytes";
    }
}

TEST(Checksum, TableStartsWithZeroAndThePolynomial) {
    const Checksum engine(0x04C11DB7u);
    EXPECT_EQ(engine.Polynomial(), 0x04C11DB7u);
    EXPECT_EQ(engine.TableEntry(0), 0u);
    EXPECT_EQ(engine.TableEntry(1), 0x04C11DB7u);
    EXPECT_EQ(engine.TableEntry(255), 0xB1F740B4u);
}

}  // namespace
