// Reading a kit's files on Windows: disk files whole, folders and devices refused unread.
#include "kitcheck/kitfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/windows_include.h"

namespace {

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name + std::to_string(GetCurrentProcessId());
}

TEST(KitFile, DiskFilesAreReadAndEverythingElseRefused) {
    const std::string file = TempPath("kitfile_"), folder = TempPath("kitfolder_");
    const std::string bytes("[S]\r\n\0k=\xFF\x1A\r\n", 12);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));

    std::string read = "sentinel";
    EXPECT_EQ(ReadKitFile(file, 100, read), KitFileStatus::Read);
    EXPECT_EQ(read, bytes);  // binary: the CR LF pairs and the Ctrl+Z stay
    EXPECT_EQ(ReadKitFile(file, 11, read), KitFileStatus::TooLarge);
    EXPECT_EQ(read, "");
    struct Case {
        std::string path;
        KitFileStatus status;
    } cases[] = {
        {folder, KitFileStatus::NotAFile},
        {"NUL", KitFileStatus::NotAFile},
        {"nul.ini", KitFileStatus::NotAFile},  // a device name with an extension is the device
        {file + ".missing", KitFileStatus::Missing},
        {folder + "\\missing\\below.ini", KitFileStatus::Missing},
    };
    for (const Case& c : cases) {
        read = "sentinel";
        EXPECT_EQ(ReadKitFile(c.path, 100, read), c.status) << c.path;
        EXPECT_EQ(read, "") << c.path;
    }
    DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
