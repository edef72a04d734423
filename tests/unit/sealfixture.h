// Test helper: the seal of files in a real folder, as a sealing tool makes it (sizes and
// SHA-256 digests read from the files; the first name is the INI).
#ifndef TESTS_UNIT_SEALFIXTURE_H
#define TESTS_UNIT_SEALFIXTURE_H

#include <gtest/gtest.h>

#include <string>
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

}  // namespace sealtest

#endif
