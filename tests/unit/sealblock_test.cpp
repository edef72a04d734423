// The seal block: its byte layout, the largest kit it must hold, what the writer refuses,
// corrupt blocks that the reader must reject without reading past the block, the program's
// own empty block, and finding a block in a file's bytes.
#include "identity/sealblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "identity/programseal.h"

namespace {

using Block = std::vector<unsigned char>;

// The marker as a sealing tool and the file format know it, spelled out.
const unsigned char kMarker[16] = {'K', 'i', 't', 'S', 'e', 'a', 'l', 0x1A,
                                   0xC3, 0x5A, 0x1E, 0x97, 0x6B, 0xF0, 0x28, 0xD4};

// Answers the SHA-256 digest of the text's bytes, so each test file gets a distinct digest that is
// the same on every run.
Sha256Digest DigestOf(const std::string& text) { return Sha256Of(text.data(), text.size()); }

// The INI comes first, as the writer demands (see the IniNotFirst cases). Names of 9, 12 and 12
// bytes give entries of 1 + 9 + 36 = 46, 49 and 49 bytes, which put the three entries at offsets
// 28, 74 and 123.
std::vector<SealFile> ThreeFiles() {
    return {{"SETUP.INI", 300, DigestOf("ini")},
            {"RuzIreDE.LKP", 70000, DigestOf("de")},
            {"RuzIreFR.LKP", 5, DigestOf("fr")}};
}

// The block starts filled with 0xCC rather than zero, so ZeroFrom can show that the writer clears
// every byte after the entries itself.
Block Sealed(const std::string& base, const std::vector<SealFile>& files) {
    Block block(kSealBlockSize, 0xCC);
    EXPECT_EQ(WriteSeal(base, files, block.data()), SealWriteResult::Written);
    return block;
}

// Reads four bytes as a little-endian number: bytes 00 06 00 00 at offset 20 give 0x600, which is
// 1536.
std::uint32_t Le32(const Block& block, std::size_t at) {
    return std::uint32_t(block[at]) | std::uint32_t(block[at + 1]) << 8 |
           std::uint32_t(block[at + 2]) << 16 | std::uint32_t(block[at + 3]) << 24;
}

std::string Text(const Block& block, std::size_t at, std::size_t length) {
    return std::string(block.begin() + at, block.begin() + at + length);
}

// True when every byte from `at` to the end is zero, and also when `at` is already at the end.
bool ZeroFrom(const Block& block, std::size_t at) {
    for (std::size_t i = at; i < block.size(); ++i)
        if (block[i] != 0) return false;
    return true;
}

// Layout as checked here: the 16-byte marker, then version, block size and entry count as 4-byte
// little-endian numbers, then from offset 28 one entry per file: a length byte, the name, a 4-byte
// size and a 32-byte digest.
TEST(SealBlock, LayoutOfASealedBlock) {
    const std::vector<SealFile> files = ThreeFiles();
    const Block block = Sealed("SETUP", files);

    EXPECT_EQ(std::memcmp(block.data(), kMarker, 16), 0);
    EXPECT_EQ(Le32(block, 16), 1u);     // version
    EXPECT_EQ(Le32(block, 20), 1536u);  // block size
    EXPECT_EQ(Le32(block, 24), 3u);     // entries
    std::size_t at = 28;
    for (const SealFile& file : files) {
        // ASSERT rather than EXPECT, because a wrong length byte would shift every later offset
        // this loop reads.
        ASSERT_EQ(block[at], file.name.size()) << file.name;
        EXPECT_EQ(Text(block, at + 1, file.name.size()), file.name);
        at += 1 + file.name.size();
        EXPECT_EQ(Le32(block, at), file.size) << file.name;
        EXPECT_EQ(std::memcmp(&block[at + 4], file.digest.bytes, 32), 0) << file.name;
        at += 36;
    }
    // 28 + 46 + 49 + 49 = 172, the end of the entries that ReaderRejectsCorruptBlocks relies on.
    EXPECT_EQ(at, 28u + 46 + 49 + 49);
    EXPECT_TRUE(ZeroFrom(block, at));

    SealView seal;
    ASSERT_EQ(seal.Read(block.data(), block.size()), SealState::Sealed);
    EXPECT_EQ(seal.BaseName(), "SETUP");
    ASSERT_EQ(seal.EntryCount(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const SealEntryView entry = seal.Entry(i);
        EXPECT_EQ(entry.Name(), files[i].name);
        EXPECT_EQ(entry.size, files[i].size);
        EXPECT_EQ(entry.Digest(), files[i].digest);
    }
    // Find ignores letter case and answers the entry's index. A name that is only a prefix of an
    // entry counts as not found and gives -1.
    EXPECT_EQ(seal.Find("ruziredE.lkp"), 1);
    EXPECT_EQ(seal.Find("SETUP.INI"), 0);
    EXPECT_EQ(seal.Find("RuzIreES.LKP"), -1);
    EXPECT_EQ(seal.Find("RuzIreDE.LK"), -1);
    // An index past the entry count answers a null name instead of reading outside the block.
    EXPECT_EQ(seal.Entry(3).name, nullptr);
}

// An empty block keeps the marker and the block size but has version 0, and every byte from offset
// 24 on is zero, with no entry count.
TEST(SealBlock, EmptyBlockAndTheProgramsOwn) {
    Block empty(kSealBlockSize, 0xCC);
    WriteEmptySeal(empty.data());
    EXPECT_EQ(std::memcmp(empty.data(), kMarker, 16), 0);
    EXPECT_EQ(Le32(empty, 16), 0u);
    EXPECT_EQ(Le32(empty, 20), 1536u);
    EXPECT_TRUE(ZeroFrom(empty, 24));

    SealView seal;
    EXPECT_EQ(seal.Read(empty.data(), empty.size()), SealState::Empty);
    EXPECT_EQ(seal.EntryCount(), 0u);
    EXPECT_EQ(seal.BaseName(), "");

    // The block built into the program is that empty block.
    const unsigned char* own = ProgramSealBlock();
    // The block built into the program must equal, byte for byte, what WriteEmptySeal writes.
    EXPECT_EQ(Block(own, own + kSealBlockSize), empty);
    EXPECT_EQ(seal.Read(own, kSealBlockSize), SealState::Empty);
}

// A kit's INI and the lookup files of all four components in all seven languages.
std::vector<SealFile> LargestKit(const std::string& base) {
    // 0xFFFFFFFF is the largest size the 4-byte size field holds. One INI plus 4 stems times 7
    // codes gives 29 files.
    std::vector<SealFile> files = {{base + ".INI", 0xFFFFFFFFu, DigestOf("ini")}};
    for (const char* stem : {"RuzIre", "RozEzu", "DazEdo", "RedOVuzev"})
        for (const char* code : {"EN", "FR", "DE", "ES", "RU", "IT", "JP"})
            files.push_back({std::string(stem) + code + ".LKP", 1, DigestOf(code)});
    return files;
}

// The stems of 6 letters give lookup names of 12 bytes and the 9-letter stem gives names of 15
// bytes, which is where the 21 and the 7 in the sum come from.
TEST(SealBlock, TheLargestKitFits) {
    // The longest base name that leaves room for every lookup file fills the block exactly:
    // 28 + (1 + 78 + 36) + 21 * (1 + 12 + 36) + 7 * (1 + 15 + 36) = 1536 bytes, the last digest
    // being the Japanese file of the last component.
    const std::string base(kSealBaseNameRoom, 'K');
    std::vector<SealFile> files = LargestKit(base);
    ASSERT_EQ(files.size(), 29u);
    const Block block = Sealed(base, files);
    // With the block filled exactly, the last digest takes the final 32 bytes, from offset 1504 to
    // 1535.
    EXPECT_EQ(std::memcmp(&block[1536 - 32], DigestOf("JP").bytes, 32), 0);

    SealView seal;
    ASSERT_EQ(seal.Read(block.data(), block.size()), SealState::Sealed);
    EXPECT_EQ(seal.EntryCount(), 29u);
    EXPECT_EQ(seal.BaseName(), base);
    EXPECT_EQ(seal.Entry(28).Name(), "RedOVuzevJP.LKP");
    EXPECT_EQ(seal.Entry(0).size, 0xFFFFFFFFu);

    Block untouched(kSealBlockSize, 0xCC);
    // One more letter in the base name makes the INI's name one byte longer, so the total is 1537.
    // Likewise the extra entry "X" adds 1 + 1 + 36 = 38 bytes; both must be refused.
    EXPECT_EQ(WriteSeal(base + "L", LargestKit(base + "L"), untouched.data()), SealWriteResult::DoesNotFit);
    files.push_back({"X", 1, DigestOf("x")});
    EXPECT_EQ(WriteSeal(base, files, untouched.data()), SealWriteResult::DoesNotFit);

    // The longest base name of all, with its INI alone.
    const std::string longest(251, 'L');
    const Block alone = Sealed(longest, {{longest + ".INI", 1, DigestOf("")}});
    ASSERT_EQ(seal.Read(alone.data(), alone.size()), SealState::Sealed);
    EXPECT_EQ(seal.BaseName(), longest);
}

// Each refusal must leave the block as it was, all 0xCC, so a failed write never leaves half an
// entry behind.
TEST(SealBlock, WriterRefusesWhatTheReaderWouldReject) {
    auto with = [](std::size_t index, const std::string& name) {
        std::vector<SealFile> files = ThreeFiles();
        files[index].name = name;
        return files;
    };
    std::vector<SealFile> huge = ThreeFiles();
    // 2^32 needs a fifth byte, one more than the size field holds.
    huge[1].size = std::uint64_t(1) << 32;
    std::vector<SealFile> many = {{"S.INI", 1, DigestOf("")}};
    while (many.size() < 40) many.push_back({"F" + std::to_string(many.size()), 1, DigestOf("")});

    struct Case { const char* name; std::string base; std::vector<SealFile> files; SealWriteResult result; } cases[] = {
        {"empty base", "", ThreeFiles(), SealWriteResult::BadBaseName},
        {"base of 252", std::string(252, 'A'), ThreeFiles(), SealWriteResult::BadBaseName},
        {"base with a folder", "KIT\\SETUP", ThreeFiles(), SealWriteResult::BadBaseName},
        {"no files", "SETUP", {}, SealWriteResult::IniNotFirst},
        {"another INI first", "SETUP", with(0, "INSTALL.INI"), SealWriteResult::IniNotFirst},
        {"INI not first", "SETUP", with(0, "RuzIreES.LKP"), SealWriteResult::IniNotFirst},
        {"parent folder", "SETUP", with(1, "..\\RuzIreDE.LKP"), SealWriteResult::BadFileName},
        {"slash", "SETUP", with(1, "a/RuzIreDE.LKP"), SealWriteResult::BadFileName},
        {"drive", "SETUP", with(1, "C:RuzIreDE.LKP"), SealWriteResult::BadFileName},
        {"wildcard", "SETUP", with(1, "RuzIre*.LKP"), SealWriteResult::BadFileName},
        {"trailing dot", "SETUP", with(1, "RuzIreDE.LKP."), SealWriteResult::BadFileName},
        {"trailing blank", "SETUP", with(1, "RuzIreDE.LKP "), SealWriteResult::BadFileName},
        {"tab", "SETUP", with(1, "RuzIre\tDE.LKP"), SealWriteResult::BadFileName},
        {"empty name", "SETUP", with(1, ""), SealWriteResult::BadFileName},
        {"name of 256", "SETUP", with(1, std::string(256, 'n')), SealWriteResult::BadFileName},
        {"same name in other case", "SETUP", with(2, "RUZIREde.lkp"), SealWriteResult::DuplicateName},
        {"4 GB file", "SETUP", huge, SealWriteResult::FileTooLarge},
        {"40 entries", "S", many, SealWriteResult::DoesNotFit},
        {"base name ending in a dot", "SETUP.", with(0, "SETUP..INI"), SealWriteResult::BadBaseName},
    };
    for (const Case& c : cases) {
        Block block(kSealBlockSize, 0xCC);
        EXPECT_EQ(WriteSeal(c.base, c.files, block.data()), c.result) << c.name;
        EXPECT_EQ(block, Block(kSealBlockSize, 0xCC)) << c.name << ": the block was changed";
    }

    // Accepted at the edges: the INI's letter case, a size just under 4 GB, non-ASCII names.
    std::vector<SealFile> edges = with(0, "setup.ini");
    // These inputs must be accepted: "setup.ini" shows the INI is matched without regard to case,
    // 0xFFFFFFFF is the last size that fits, and the 0xE9 byte shows a non-ASCII name is accepted
    // where a control byte is not.
    edges[1].size = 0xFFFFFFFFu;
    edges[2].name = "Ru\xE9Ire.LKP";
    const Block block = Sealed("SETUP", edges);
    SealView seal;
    EXPECT_EQ(seal.Read(block.data(), block.size()), SealState::Sealed);
}

// Each case patches bytes of a good block at one offset. Besides the state it answers, the reader
// must leave the view empty: no entries, no base name and a null first entry.
TEST(SealBlock, ReaderRejectsCorruptBlocks) {
    const Block good = Sealed("SETUP", ThreeFiles());
    // Entry offsets in `good`: SETUP.INI at 28, RuzIreDE.LKP at 74, RuzIreFR.LKP at 123; the
    // entries end at 172.
    struct Case { const char* name; std::size_t at; std::vector<unsigned char> bytes; SealState state; } cases[] = {
        {"marker", 15, {0xD5}, SealState::Corrupt},
        {"block size", 20, {0x00, 0x08}, SealState::Corrupt},
        {"version 2", 16, {2}, SealState::UnknownVersion},
        {"version 0 with entries", 16, {0}, SealState::Corrupt},
        {"no entries", 24, {0}, SealState::Corrupt},
        {"one entry more than written", 24, {4}, SealState::Corrupt},
        {"one entry fewer than written", 24, {2}, SealState::Corrupt},
        {"entry count past the maximum", 24, {40}, SealState::Corrupt},
        {"entry count of 2^32 - 1", 24, {0xFF, 0xFF, 0xFF, 0xFF}, SealState::Corrupt},
        {"backslash in a name", 75, {'\\'}, SealState::Corrupt},
        {"colon in a name", 75, {':'}, SealState::Corrupt},
        {"control byte in a name", 75, {0x01}, SealState::Corrupt},
        {"trailing dot", 86, {'.'}, SealState::Corrupt},
        {"empty name", 74, {0}, SealState::Corrupt},
        {"name longer than written", 74, {13}, SealState::Corrupt},
        {"first entry not an INI", 37, {'X'}, SealState::Corrupt},
        {"INI of a base name ending in a dot", 33, {'.'}, SealState::Corrupt},
        {"two names equal in other case", 130, {'d', 'e'}, SealState::Corrupt},
        {"a byte after the entries", 1535, {1}, SealState::Corrupt},
        {"a byte right after the entries", 172, {1}, SealState::Corrupt},
    };
    // The bytes {0x00, 0x08} at offset 20 make the block size 2048. Offset 75 is the first name
    // byte of the second entry and 86 its last. Offset 37 turns "SETUP.INI" into "SETUP.INX", 33
    // gives "SETU..INI", and 130 gives "RuzIrede.LKP", the same as "RuzIreDE.LKP" in other case.
    for (const Case& c : cases) {
        Block block = good;
        std::copy(c.bytes.begin(), c.bytes.end(), block.begin() + c.at);
        SealView seal;
        EXPECT_EQ(seal.Read(block.data(), block.size()), c.state) << c.name;
        EXPECT_EQ(seal.EntryCount(), 0u) << c.name;
        EXPECT_EQ(seal.BaseName(), "") << c.name;
        EXPECT_EQ(seal.Entry(0).name, nullptr) << c.name;
    }

    // An INI entry without a base name: "A.INI" less its "A", everything after it moved up.
    Block noBase = Sealed("A", {{"A.INI", 1, DigestOf("")}});
    // Offset 29 holds the "A" after the length byte at 28. Erasing it and appending a zero keeps
    // the block at 1536 bytes, and the length 4 then covers ".INI" alone.
    noBase.erase(noBase.begin() + 29);
    noBase.push_back(0);
    noBase[28] = 4;
    SealView withoutBase;
    EXPECT_EQ(withoutBase.Read(noBase.data(), noBase.size()), SealState::Corrupt);

    // Lengths that would run past the block's end, read from an exactly sized heap copy.
    const std::string base(kSealBaseNameRoom, 'K');
    Block largest = Sealed(base, LargestKit(base));
    // 1536 - 52 = 1484, where the 15-byte name of the largest kit's last entry starts.
    const std::size_t lastEntry = 1536 - (1 + 15 + 36);
    ASSERT_EQ(largest[lastEntry], 15);
    for (unsigned char length : {16, 255}) {
        largest[lastEntry] = length;
        // The copy is exactly 1536 bytes, so a length of 16 or 255 would make a reader that
        // trusted it go outside the allocation, not just outside the block.
        std::vector<unsigned char> exact(largest);
        SealView seal;
        EXPECT_EQ(seal.Read(exact.data(), exact.size()), SealState::Corrupt) << int(length);
    }

    SealView seal;
    // A block one byte short and a null pointer must both be rejected before anything is read.
    EXPECT_EQ(seal.Read(good.data(), kSealBlockSize - 1), SealState::Corrupt);
    EXPECT_EQ(seal.Read(nullptr, kSealBlockSize), SealState::Corrupt);

    Block empty(kSealBlockSize);
    WriteEmptySeal(empty.data());
    // Offsets 24 and 28 and the last byte of an empty block must stay zero. A single nonzero byte
    // at any of them makes the block corrupt rather than empty.
    for (std::size_t at : {24u, 28u, 1535u}) {
        Block block = empty;
        block[at] = 1;
        EXPECT_EQ(seal.Read(block.data(), block.size()), SealState::Corrupt) << "empty block, byte " << at;
    }
}

TEST(SealBlock, FindsTheOneBlockOfAnImage) {
    // A fixed seed gives the same 20000 noise bytes on every run, so the cases are repeatable.
    std::mt19937 generator(15);
    Block noise(20000);
    for (unsigned char& byte : noise) byte = static_cast<unsigned char>(generator());
    Block block(kSealBlockSize);
    WriteEmptySeal(block.data());
    Block nearMarker(kMarker, kMarker + 16);
    // Flipping the lowest bit of the marker's last byte makes a marker that differs only at its
    // end, which the search must pass over.
    nearMarker[15] ^= 1;

    // Builds an image from the first `size` noise bytes with each piece laid over them. A piece
    // that runs past the end is cut off, which is how the truncated cases are made.
    auto image = [&](std::vector<std::pair<std::size_t, Block>> pieces, std::size_t size) {
        Block bytes(noise.begin(), noise.begin() + size);
        for (const auto& piece : pieces)
            for (std::size_t i = 0; i < piece.second.size() && piece.first + i < size; ++i)
                bytes[piece.first + i] = piece.second[i];
        return bytes;
    };
    using R = SealLocation::Result;
    // Several answers the first block's offset. A second marker anywhere counts, even one inside
    // the first block. At 19000 the marker is whole but 19000 + 1536 passes 20000, so the result
    // is Truncated. With only 15 marker bytes left, nothing is found.
    struct Case { const char* name; Block bytes; R result; std::size_t offset; } cases[] = {
        {"one block", image({{1000, block}}, 20000), R::Found, 1000},
        {"at the start", image({{0, block}}, 20000), R::Found, 0},
        {"ending the file", image({{20000 - kSealBlockSize, block}}, 20000), R::Found, 20000 - kSealBlockSize},
        {"after a near miss", image({{300, nearMarker}, {5000, block}}, 20000), R::Found, 5000},
        {"none", image({}, 20000), R::NotFound, 0},
        {"only a near miss", image({{300, nearMarker}}, 20000), R::NotFound, 0},
        {"two blocks", image({{1000, block}, {9000, block}}, 20000), R::Several, 1000},
        {"a second marker inside the block", image({{1000, block}, {1500, Block(kMarker, kMarker + 16)}}, 20000), R::Several, 1000},
        {"cut short", image({{19000, block}}, 20000), R::Truncated, 19000},
        {"marker cut at the end", image({{20000 - 15, block}}, 20000), R::NotFound, 0},
        {"shorter than a marker", image({}, 10), R::NotFound, 0},
    };
    for (const Case& c : cases) {
        const SealLocation location = FindSealBlock(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(location.result, c.result) << c.name;
        // The offset is checked only when something was found; for NotFound it carries no meaning
        // here.
        if (c.result != R::NotFound) {
            EXPECT_EQ(location.offset, c.offset) << c.name;
        }
    }
    // No bytes at all, given as a null pointer and zero size, answers NotFound.
    EXPECT_EQ(FindSealBlock(nullptr, 0).result, R::NotFound);
}

}  // namespace
