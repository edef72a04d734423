// Sha256File through the Windows C runtime: files are read in binary (a CR LF or a Ctrl+Z
// is hashed as it stands), and folders, device names and missing paths are told apart.
#include "identity/sha256file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/windows_include.h"

namespace {

// Each test gets a folder in the temporary folder with KIT.INI as its file; TearDown deletes the
// file before the folder, since RemoveDirectoryA removes only an empty folder.
class Sha256FileWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "sha256file_test";
        CreateDirectoryA(folder_.c_str(), nullptr);
        file_ = folder_ + "\\KIT.INI";
    }
    void TearDown() override {
        DeleteFileA(file_.c_str());
        RemoveDirectoryA(folder_.c_str());
    }
    std::string folder_, file_;
};

TEST_F(Sha256FileWin32, HashesTheBytesAsStored) {
    // The length 35 is given so the string is taken byte for byte: it holds CR LF pairs, a Ctrl+Z
    // (0x1A) and a closing LF CR, which a text-mode read would alter.
    std::string bytes("[Control]\r\nEnableDebug=No\r\n\x1A tail\n\r", 35);
    // The padding makes the file longer than one digest block, so the hash spans more than one
    // read.
    bytes += std::string(kFileDigestBlockSize, 'x');
    std::FILE* out = std::fopen(file_.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);

    const FileDigest digest = Sha256File(file_);
    EXPECT_EQ(digest.status, FileDigestStatus::Hashed);
    EXPECT_EQ(digest.bytesRead, bytes.size());
    EXPECT_EQ(digest.digest, Sha256Of(bytes.data(), bytes.size()));

    const FileDigest limited = Sha256File(file_, 20);
    EXPECT_EQ(limited.status, FileDigestStatus::LongerThanLimit);
    // With a limit of 20 bytes, one byte past it (21) is read, which is enough to tell that the
    // file is longer.
    EXPECT_EQ(limited.bytesRead, 21u);
}

TEST_F(Sha256FileWin32, FoldersDevicesAndMissingFiles) {
    // The folder and the NUL device exist but give Unreadable; a missing file gives Missing,
    // whether or not its folder exists.
    struct Case { std::string path; FileDigestStatus status; } cases[] = {
        {folder_, FileDigestStatus::Unreadable},
        {"NUL", FileDigestStatus::Unreadable},
        {folder_ + "\\ABSENT.INI", FileDigestStatus::Missing},
        {folder_ + "\\no such folder\\ABSENT.INI", FileDigestStatus::Missing},
    };
    for (const Case& c : cases) {
        const FileDigest digest = Sha256File(c.path);
        EXPECT_EQ(digest.status, c.status) << c.path;
        EXPECT_EQ(digest.bytesRead, 0u) << c.path;
    }
}

}  // namespace
