// Sealing an executable in place: the PE signature test, the block filled with nothing else
// changed, a sealed file sealed again, and every refusal leaving the file as it was. The
// executables are small PE images (sealfixture.h): headers, a seal block, bytes around it.
#include "kitcheck/sealexe.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sealfixture.h"

namespace {

using sealtest::BuiltExecutable;
using sealtest::CertificateSizeAt;
using sealtest::EmptyBlock;
using sealtest::kBlockAt;
using sealtest::kOptional;
using sealtest::PeImage;
using sealtest::Put32;

// The sizes and digests are invented; sealing stores them as given, as OnlyTheBlockChanges reads
// back. ini renames the first entry, which must be the executable's own INI.
std::vector<SealFile> KitFiles(const std::string& ini = "SETUP.INI") {
    return {{ini, 120, Sha256Of("ini", 3)}, {"RuzIreDE.LKP", 4000, Sha256Of("de", 2)}};
}

class SealExeTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X's of pattern in place and creates a fresh folder for each test. The
    // executable is always SETUP.EXE inside it, matching the base name "SETUP" that the tests
    // pass.
    void SetUp() override {
        char pattern[] = "/tmp/sealexe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/SETUP.EXE";
    }
    // remove_all also clears the folder or FIFO that WhatCannotBeReadIsSaidSo leaves at path_.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void WriteExe(const std::string& bytes) {
        // trunc makes each write replace the whole file, so a shorter image leaves no bytes of an
        // earlier, longer one.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string ReadExe() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::string folder_, path_;
};

TEST(AuthenticodeSignatureOf, CertificateTableOfEveryHeaderKind) {
    // The certificate table is entry 4, counting from 0 (CertificateSizeAt adds 8 * 4), so four
    // directories leave no slot for it. Magic 0x107 is neither PE32 (0x10B) nor PE32+ (0x20B).
    struct Case {
        const char* name;
        std::string image;
        PeSignature expected;
    } cases[] = {
        {"PE32, unsigned", PeImage(), PeSignature::Unsigned},
        {"PE32+, unsigned", PeImage(0x20B), PeSignature::Unsigned},
        {"PE32, four directories: no certificate slot", PeImage(0x10B, 4), PeSignature::Unsigned},
        {"not MZ", std::string(4096, 'x'), PeSignature::NotPortableExecutable},
        {"too short for a header", "MZ", PeSignature::NotPortableExecutable},
        {"unknown optional header magic", PeImage(0x107), PeSignature::NotPortableExecutable},
    };
    for (const Case& c : cases) EXPECT_EQ(AuthenticodeSignatureOf(c.image), c.expected) << c.name;

    // For both header kinds, the entry's offset field alone, 4 bytes before its size, leaves the
    // image unsigned, and only a nonzero size makes it Signed. For PE32 the size lies at 152 + 96
    // + 32 + 4 = 284; for PE32+ it lies at 300.
    for (std::uint32_t magic : {0x10Bu, 0x20Bu}) {
        std::string image = PeImage(magic);
        Put32(image, CertificateSizeAt(magic) - 4, 0x2000);  // where the table would be
        EXPECT_EQ(AuthenticodeSignatureOf(image), PeSignature::Unsigned) << "only an offset";
        Put32(image, CertificateSizeAt(magic), 0x5A8);
        EXPECT_EQ(AuthenticodeSignatureOf(image), PeSignature::Signed) << magic;
    }
    // Bytes in the slot of an entry the header does not count are no certificate table.
    std::string fourCounted = PeImage();
    // kOptional + 92 is the PE32 directory count. Lowering it to 4 leaves the sixteen entries'
    // bytes in place but no longer counted.
    Put32(fourCounted, kOptional + 92, 4);
    Put32(fourCounted, CertificateSizeAt(), 0x5A8);
    EXPECT_EQ(AuthenticodeSignatureOf(fourCounted), PeSignature::Unsigned);
    // Headers that point past the file's end are no executable, and are not read past it.
    std::string farPe = PeImage();
    // 0x3C holds e_lfanew, the offset of the PE signature, here set far past this image's end.
    Put32(farPe, 0x3C, 0x7FFFFFF0);
    EXPECT_EQ(AuthenticodeSignatureOf(farPe), PeSignature::NotPortableExecutable);
    // With no body and cut to kOptional + 50 bytes, the optional header ends before its directory
    // count at offset 92.
    std::string cut = PeImage(0x10B, 16, 0);
    cut.resize(kOptional + 50);
    EXPECT_EQ(AuthenticodeSignatureOf(cut), PeSignature::NotPortableExecutable);
}

TEST_F(SealExeTest, OnlyTheBlockChanges) {
    const std::string before = BuiltExecutable();
    WriteExe(before);
    // The offset is expected to be 3000, where BuiltExecutable put the empty block; resealed is
    // false because that block held no seal.
    const SealExeResult result = SealExecutable(path_, "SETUP", KitFiles());
    ASSERT_EQ(result.status, SealExeStatus::Sealed) << SealExeProblem(result);
    EXPECT_EQ(result.offset, kBlockAt);
    EXPECT_FALSE(result.resealed);

    const std::string after = ReadExe();
    // The size is kept, and every byte outside the block's kSealBlockSize bytes from kBlockAt must
    // be unchanged.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, kBlockAt), before.substr(0, kBlockAt));
    EXPECT_EQ(after.substr(kBlockAt + kSealBlockSize), before.substr(kBlockAt + kSealBlockSize));
    SealView seal;
    ASSERT_EQ(seal.Read(reinterpret_cast<const unsigned char*>(after.data()) + kBlockAt,
                        kSealBlockSize),
              SealState::Sealed);
    // Entries keep the order given, so entry 1 is the lookup file with the size and digest exactly
    // as passed.
    ASSERT_EQ(seal.EntryCount(), 2u);
    EXPECT_EQ(seal.Entry(1).Name(), "RuzIreDE.LKP");
    EXPECT_EQ(seal.Entry(1).size, 4000u);
    EXPECT_EQ(seal.Entry(1).Digest(), Sha256Of("de", 2));
}

// A kit changed after sealing is sealed again over the old seal.
TEST_F(SealExeTest, ASealedExecutableIsSealedAgain) {
    WriteExe(BuiltExecutable());
    ASSERT_EQ(SealExecutable(path_, "SETUP", KitFiles()).status, SealExeStatus::Sealed);
    const std::vector<SealFile> ini = {{"SETUP.INI", 9, Sha256Of("other ini", 9)}};
    const SealExeResult again = SealExecutable(path_, "SETUP", ini);
    EXPECT_EQ(again.status, SealExeStatus::Sealed);
    EXPECT_TRUE(again.resealed);

    // The expected file is built from an image that never held the first seal, so equality shows
    // the second seal fully overwrote it.
    std::string expected = BuiltExecutable();
    unsigned char block[kSealBlockSize];
    ASSERT_EQ(WriteSeal("SETUP", ini, block), SealWriteResult::Written);
    expected.replace(kBlockAt, kSealBlockSize, reinterpret_cast<const char*>(block), kSealBlockSize);
    EXPECT_EQ(ReadExe(), expected);  // no trace of the first seal
}

// The one reading of a block that sealing and every report share: where it lies, and what
// it holds, for each kind of image.
TEST(ReadImageSeal, LocatesAndClassifiesTheBlock) {
    std::string twoBlocks = BuiltExecutable();
    // A second, empty block is written 3000 bytes after the first, inside the image's body.
    twoBlocks.replace(kBlockAt + 3000, kSealBlockSize, EmptyBlock());
    std::string corrupt = BuiltExecutable();
    // One byte 700 bytes into the empty block is expected to make it Corrupt; byte 16 set to 9 is
    // expected to read as UnknownVersion.
    corrupt[kBlockAt + 700] = 1;
    std::string newer = BuiltExecutable();
    newer[kBlockAt + 16] = 9;
    const std::string sealed =
        BuiltExecutable(sealtest::SealOfTexts("SETUP", {{"SETUP.INI", "[Windows 98]"}}));
    // offset is 0 whenever no single block was located (none, two, or cut short), and kBlockAt
    // once one was found, even if unusable. An empty block still gives Sealed status, with State
    // Empty.
    struct Case {
        const char* name;
        std::string image;
        SealExeStatus status;
        std::size_t offset;
        SealState state;  // when the block was read
    } cases[] = {
        {"no block", PeImage(), SealExeStatus::NoBlock, 0, SealState::Corrupt},
        {"two blocks", twoBlocks, SealExeStatus::SeveralBlocks, 0, SealState::Corrupt},
        {"cut inside the block", BuiltExecutable().substr(0, kBlockAt + 100),
         SealExeStatus::TruncatedBlock, 0, SealState::Corrupt},
        {"damaged block", corrupt, SealExeStatus::CorruptBlock, kBlockAt, SealState::Corrupt},
        {"block of a later version", newer, SealExeStatus::NewerBlock, kBlockAt,
         SealState::UnknownVersion},
        {"empty block", BuiltExecutable(), SealExeStatus::Sealed, kBlockAt, SealState::Empty},
        {"sealed block", sealed, SealExeStatus::Sealed, kBlockAt, SealState::Sealed},
    };
    for (const Case& c : cases) {
        const ImageSeal found = ReadImageSeal(c.image);
        EXPECT_EQ(found.status, c.status) << c.name;
        EXPECT_EQ(found.offset, c.offset) << c.name;
        EXPECT_EQ(found.seal.State(), c.state) << c.name;
    }
    const ImageSeal found = ReadImageSeal(sealed);
    ASSERT_EQ(found.seal.EntryCount(), 1u);
    EXPECT_EQ(found.seal.Entry(0).Name(), "SETUP.INI");
    // 12 is the length of "[Windows 98]", the text given for SETUP.INI.
    EXPECT_EQ(found.seal.Entry(0).size, 12u);
}

TEST_F(SealExeTest, EveryRefusalLeavesTheFileAsItWas) {
    std::string signedExe = BuiltExecutable();
    Put32(signedExe, CertificateSizeAt(), 0x5A8);
    std::string twoBlocks = BuiltExecutable();
    twoBlocks.replace(kBlockAt + 3000, kSealBlockSize, EmptyBlock());
    std::string truncated = BuiltExecutable().substr(0, kBlockAt + 100);
    std::string corrupt = BuiltExecutable();
    corrupt[kBlockAt + 700] = 1;
    std::string newer = BuiltExecutable();
    newer[kBlockAt + 16] = 9;
    std::string notPe = BuiltExecutable();
    notPe[0] = 'X';
    std::vector<SealFile> tooMany;
    tooMany.push_back({"SETUP.INI", 1, Sha256Of("x", 1)});
    // This makes 61 entries in all: the INI and 60 lookup files with empty digests, which are
    // expected not to fit in the block.
    for (int i = 0; i < 60; ++i) tooMany.push_back({"FILE" + std::to_string(i) + ".LKP", 1, {}});

    // The last case also fails as KitDoesNotFit, but its problem text differs, because its first
    // entry names INSTALL.INI while the base name is SETUP.
    struct Case {
        const char* name;
        std::string exe;
        std::vector<SealFile> files;
        SealExeStatus status;
        const char* problem;
    } cases[] = {
        {"signed", signedExe, KitFiles(), SealExeStatus::Signed,
         "already signed; seal it before signing, then sign the sealed file"},
        {"not a PE image", notPe, KitFiles(), SealExeStatus::NotExecutable, "not a Windows executable"},
        {"no block", PeImage(), KitFiles(), SealExeStatus::NoBlock,
         "holds no seal block (not built as SETUP.EXE)"},
        {"two blocks", twoBlocks, KitFiles(), SealExeStatus::SeveralBlocks,
         "holds more than one seal block"},
        {"cut inside the block", truncated, KitFiles(), SealExeStatus::TruncatedBlock,
         "ends inside its seal block"},
        {"damaged block", corrupt, KitFiles(), SealExeStatus::CorruptBlock, "its seal block is damaged"},
        {"block of a later version", newer, KitFiles(), SealExeStatus::NewerBlock,
         "its seal block is of a newer version than this kitcheck knows"},
        {"more files than the block holds", BuiltExecutable(), tooMany, SealExeStatus::KitDoesNotFit,
         "the kit's files do not fit in its seal block"},
        {"another program's INI", BuiltExecutable(), KitFiles("INSTALL.INI"),
         SealExeStatus::KitDoesNotFit, "the INI file is not the executable's own"},
    };
    // Each case rewrites the file, so a refusal is judged against exactly the bytes it started
    // from.
    for (const Case& c : cases) {
        WriteExe(c.exe);
        const SealExeResult result = SealExecutable(path_, "SETUP", c.files);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(SealExeProblem(result), c.problem) << c.name;
        EXPECT_EQ(ReadExe(), c.exe) << c.name;
    }
}

TEST_F(SealExeTest, WhatCannotBeReadIsSaidSo) {
    // Nothing exists at path_ yet, so the result is "missing".
    EXPECT_EQ(SealExeProblem(SealExecutable(path_, "SETUP", KitFiles())), "missing");
    // A folder at the path must be refused as not a regular file.
    ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
    EXPECT_EQ(SealExeProblem(SealExecutable(path_, "SETUP", KitFiles())), "not a regular file");
    // The folder is removed so that mkfifo can create the FIFO at the same path.
    rmdir(path_.c_str());
    // Opening a FIFO for reading blocks until a writer appears, so the test would hang if the file
    // were opened before its type was checked.
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);  // never opened for reading or writing
    EXPECT_EQ(SealExeProblem(SealExecutable(path_, "SETUP", KitFiles())), "not a regular file");
}

}  // namespace
