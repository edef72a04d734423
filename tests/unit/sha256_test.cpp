// SHA-256: the published examples (one block, two blocks, a million 'a'), messages split
// into updates at every point, and reuse after Final.
#include "identity/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string HexOf(const std::string& message) {
    return Sha256Hex(Sha256Of(message.data(), message.size()));
}

TEST(Sha256, PublishedExamples) {
    struct Case { const char* name; std::string message; const char* digest; } cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks (448 bits)", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million 'a'", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(HexOf(c.message), c.digest) << c.name;
}

// The million 'a' fed in pieces whose sizes fall before, on and after the block size, so the
// pending part of a block is filled, completed and carried over in every way.
TEST(Sha256, MillionAInPiecesOfEverySize) {
    const std::string expected = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    const std::string piece(5000, 'a');
    for (std::size_t step : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 128u, 129u, 4103u}) {
        Sha256 hash;
        std::size_t left = 1000000;
        while (left > 0) {
            const std::size_t size = left < step ? left : step;
            hash.Update(piece.data(), size);
            left -= size;
        }
        EXPECT_EQ(Sha256Hex(hash.Final()), expected) << "pieces of " << step;
    }
}

// Every split of messages whose lengths cross the padding's turning points (55/56 bytes left
// in the last block) into two and three updates gives the digest of the whole.
TEST(Sha256, AnySplitGivesTheSameDigest) {
    std::string message;
    for (int i = 0; i < 200; ++i) message += char((i * 151 + 7) & 0xFF);
    for (std::size_t length : {55u, 56u, 64u, 119u, 120u, 200u}) {
        const std::string whole = message.substr(0, length);
        const Sha256Digest expected = Sha256Of(whole.data(), whole.size());
        for (std::size_t first = 0; first <= length; ++first) {
            Sha256 two;
            two.Update(whole.data(), first);
            two.Update(whole.data() + first, length - first);
            ASSERT_EQ(Sha256Hex(two.Final()), Sha256Hex(expected)) << length << " split at " << first;

            const std::size_t second = first + (length - first) / 2;
            Sha256 three;
            three.Update(whole.data(), first);
            three.Update(whole.data() + first, second - first);
            three.Update(nullptr, 0);
            three.Update(whole.data() + second, length - second);
            ASSERT_EQ(Sha256Hex(three.Final()), Sha256Hex(expected)) << length << " at " << first << ", " << second;
        }
    }
}

TEST(Sha256, FinalStartsANewMessage) {
    Sha256 hash;
    hash.Update("something else entirely", 23);
    hash.Final();
    hash.Update("abc", 3);
    EXPECT_EQ(Sha256Hex(hash.Final()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex(hash.Final()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    hash.Update("abc", 3);
    hash.Reset();
    EXPECT_EQ(Sha256Hex(hash.Final()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, DigestsCompareByEveryByte) {
    Sha256Digest a = Sha256Of("abc", 3);
    Sha256Digest b = a;
    EXPECT_TRUE(a == b);
    for (std::size_t i = 0; i < Sha256Digest::kSize; ++i) {
        b = a;
        b.bytes[i] ^= 0x80;
        EXPECT_TRUE(a != b) << "byte " << i;
    }
}

}  // namespace
