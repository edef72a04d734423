// The kit folder's files as a sealed SETUP.EXE reaches them on Windows: names found without
// regard to letter case (a kit unpacked by a tool that lower-cases names still matches its
// seal), and a folder or a device under a sealed name is no file to hash.
#include "identity/kitfolderfiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/windows_include.h"
#include "identity/sealblock.h"
#include "launch/kitseal.h"

namespace {

class KitFolderFilesWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "kitfolderfiles_test\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
    }
    void TearDown() override {
        for (const std::string& name : written_) DeleteFileA((folder_ + name).c_str());
        for (const std::string& name : folders_) RemoveDirectoryA((folder_ + name).c_str());
        RemoveDirectoryA(folder_.c_str());
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::FILE* out = std::fopen((folder_ + name).c_str(), "wb");
        ASSERT_NE(out, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        written_.push_back(name);
    }
    void Folder(const std::string& name) {
        CreateDirectoryA((folder_ + name).c_str(), nullptr);
        folders_.push_back(name);
    }
    std::string folder_;
    std::vector<std::string> written_, folders_;
};

const char kIni[] = "[Windows NT - Privileged]\r\nCommand=tool.exe\r\n";
const char kLookup[] = "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (deutsch)\"\r\n";

std::vector<unsigned char> SealOfTwoFiles() {
    std::vector<unsigned char> block(kSealBlockSize);
    const std::vector<SealFile> files = {
        {"SETUP.INI", sizeof kIni - 1, Sha256Of(kIni, sizeof kIni - 1)},
        {"RuzIreDE.LKP", sizeof kLookup - 1, Sha256Of(kLookup, sizeof kLookup - 1)}};
    EXPECT_EQ(WriteSeal("SETUP", files, block.data()), SealWriteResult::Written);
    return block;
}

TEST_F(KitFolderFilesWin32, NamesInOtherLetterCaseMatchTheSeal) {
    Write("setup.ini", kIni);
    Write("ruziREde.lkp", kLookup);
    KitFolderFiles files(folder_);
    EXPECT_TRUE(files.Exists("RuzIreDE.LKP"));
    EXPECT_FALSE(files.Exists("RuzIreFR.LKP"));
    EXPECT_EQ(FindKitSealFault(SealOfTwoFiles().data(), "SETUP", files), "");

    Write("RUZIREFR.LKP", "");
    EXPECT_EQ(FindKitSealFault(SealOfTwoFiles().data(), "SETUP", files),
              "RuzIreFR.LKP not named by the seal");
}

TEST_F(KitFolderFilesWin32, AFolderUnderASealedNameCannotBeRead) {
    Write("SETUP.INI", kIni);
    Folder("RuzIreDE.LKP");
    KitFolderFiles files(folder_);
    EXPECT_EQ(files.Digest("RuzIreDE.LKP", 100).status, FileDigestStatus::Unreadable);
    EXPECT_EQ(FindKitSealFault(SealOfTwoFiles().data(), "SETUP", files),
              "RuzIreDE.LKP cannot be read");
}

}  // namespace
