// Test helpers: the seal of files in a real folder or in memory, as a sealing tool makes it
// (sizes and SHA-256 digests of the files; the first name is the INI), and small PE images
// with a seal block inside, as the build makes SETUP.EXE.
#ifndef TESTS_UNIT_SEALFIXTURE_H
#define TESTS_UNIT_SEALFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "identity/sealblock.h"
#include "identity/sha256file.h"

namespace sealtest {

// `folder` is a POSIX path; the block is empty (WriteEmptySeal) if any file cannot be hashed.
inline std::vector<unsigned char> SealOfFolder(const std::string& folder,
                                               const std::string& baseName,
                                               const std::vector<std::string>& names) {
    std::vector<SealFile> files;
    for (const std::string& name : names) {
        const FileDigest digest = Sha256File(folder + "/" + name);
        EXPECT_EQ(digest.status, FileDigestStatus::Hashed) << name;
        files.push_back({name, digest.bytesRead, digest.digest});
    }
    std::vector<unsigned char> block(kSealBlockSize);
    WriteEmptySeal(block.data());
    EXPECT_EQ(WriteSeal(baseName, files, block.data()), SealWriteResult::Written);
    return block;
}

// The empty block of an unsealed program.
inline std::vector<unsigned char> EmptySeal() {
    std::vector<unsigned char> block(kSealBlockSize);
    WriteEmptySeal(block.data());
    return block;
}

// The seal of files given with their bytes, as a block's bytes.
inline std::string SealOfTexts(const std::string& baseName,
                               const std::vector<std::pair<std::string, std::string>>& texts) {
    std::vector<SealFile> files;
    for (const auto& text : texts)
        files.push_back({text.first, text.second.size(),
                         Sha256Of(text.second.data(), text.second.size())});
    std::string block(kSealBlockSize, '\0');
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&block[0]);
    WriteEmptySeal(bytes);
    EXPECT_EQ(WriteSeal(baseName, files, bytes), SealWriteResult::Written);
    return block;
}

inline void Put16(std::string& image, std::size_t at, std::uint32_t value) {
    image[at] = char(value & 0xFF);
    image[at + 1] = char((value >> 8) & 0xFF);
}
inline void Put32(std::string& image, std::size_t at, std::uint32_t value) {
    Put16(image, at, value & 0xFFFF);
    Put16(image, at + 2, value >> 16);
}

const std::size_t kPe = 0x80;          // e_lfanew
const std::size_t kOptional = kPe + 24;

// A PE image: MS-DOS header, PE signature, COFF header, optional header of the given magic
// with `directories` data directory entries, then `body` bytes of a repeating pattern.
inline std::string PeImage(std::uint32_t magic = 0x10B, std::uint32_t directories = 16,
                           std::size_t body = 8192) {
    const std::size_t countAt = magic == 0x20B ? 108 : 92;
    const std::size_t optionalSize = countAt + 4 + 8 * directories;
    std::string image(kOptional + optionalSize, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, kPe);
    image.replace(kPe, 4, std::string("PE\0\0", 4));
    Put16(image, kPe + 4, 0x14C);  // i386
    Put16(image, kPe + 4 + 16, std::uint32_t(optionalSize));
    Put16(image, kOptional, magic);
    Put32(image, kOptional + countAt, directories);
    for (std::size_t i = 0; i < body; ++i) image += char((i * 7 + 3) & 0xFF);
    return image;
}

// Where the certificate table entry's size lies.
inline std::size_t CertificateSizeAt(std::uint32_t magic = 0x10B) {
    return kOptional + (magic == 0x20B ? 112 : 96) + 8 * 4 + 4;
}

inline std::string EmptyBlock() {
    std::string block(kSealBlockSize, '\0');
    WriteEmptySeal(reinterpret_cast<unsigned char*>(&block[0]));
    return block;
}

// An executable as the build makes it: a PE image with a block inside (the empty one unless
// another is given).
const std::size_t kBlockAt = 3000;
inline std::string BuiltExecutable(const std::string& block = EmptyBlock()) {
    std::string image = PeImage();
    image.replace(kBlockAt, kSealBlockSize, block);
    return image;
}

}  // namespace sealtest

#endif
