// The kit folder's files as a sealed SETUP.EXE reaches them on Windows: names found without
// regard to letter case (a kit unpacked by a tool that lower-cases names still matches its
// seal), and a folder or a device under a sealed name is no file to hash.
#include "identity/kitfolderfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/windows_include.h"
#include "identity/lookupstream.h"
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

// A file hashed stays held until the object ends: others may read it, but not write, rename or
// delete it; the folder, once held, cannot be renamed; a second reader of a held file starts at
// its first byte in the text mode (CR LF read as LF, Ctrl+Z ends it), whatever the hash read.
TEST_F(KitFolderFilesWin32, HashedFilesAndTheFolderAreHeldUntilTheEnd) {
    const std::string bytes = "a\r\nb\x1A" "after";
    Write("RuzIreDE.LKP", bytes);
    const std::string path = folder_ + "RuzIreDE.LKP", moved = folder_ + "MOVED.LKP";
    const std::string folder = folder_.substr(0, folder_.size() - 1), movedFolder = folder + "-moved";
    auto writable = [&] {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return GetLastError();
        CloseHandle(file);
        return DWORD(0);
    };
    {
        KitFolderFiles files(folder_);
        files.HoldFolder();
        const FileDigest digest = files.Digest("RuzIreDE.LKP", 100);
        ASSERT_EQ(digest.status, FileDigestStatus::Hashed);
        EXPECT_EQ(digest.bytesRead, bytes.size());
        EXPECT_TRUE(files.Holds(path));
        EXPECT_FALSE(files.Holds(folder_ + "RuzIreFR.LKP"));

        EXPECT_EQ(writable(), DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(MoveFileA(path.c_str(), moved.c_str()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(DeleteFileA(path.c_str()));
        EXPECT_FALSE(MoveFileA(folder.c_str(), movedFolder.c_str()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        // Reading stays open to everyone.
        std::FILE* reader = std::fopen(path.c_str(), "rb");
        EXPECT_NE(reader, nullptr);
        if (reader) std::fclose(reader);

        for (int pass = 0; pass < 2; ++pass) {
            LookupStream stream;
            ASSERT_TRUE(files.OpenHeld(path, stream));
            std::string text;
            for (int byte = stream.Get(); byte != EOF; byte = stream.Get()) text += char(byte);
            EXPECT_EQ(text, "a\nb") << pass;
        }
        LookupStream notHeld;
        EXPECT_FALSE(files.OpenHeld(folder_ + "SETUP.INI", notHeld));
    }
    EXPECT_EQ(writable(), DWORD(0));
    ASSERT_TRUE(MoveFileA(folder.c_str(), movedFolder.c_str()));
    ASSERT_TRUE(MoveFileA(movedFolder.c_str(), folder.c_str()));
}

// A kit two folders down, for the holds of the folders above it: base\p\kit\.
class KitFolderHolds : public KitFolderFilesWin32 {
protected:
    void SetUp() override {
        KitFolderFilesWin32::SetUp();
        Folder("p");
        Folder("p\\kit");
        std::reverse(folders_.begin(), folders_.end());  // removed inside out
        base_ = folder_;
        kit_ = folder_ + "p\\kit\\";
        FILE* ini = std::fopen((kit_ + "SETUP.INI").c_str(), "wb");
        ASSERT_NE(ini, nullptr);
        std::fputs(kIni, ini);
        std::fclose(ini);
        written_.push_back("p\\kit\\SETUP.INI");
    }
    std::string base_, kit_;
};

// A prior open with delete access, sharing everything, of the kit folder or of a folder above
// it: the run cannot hold it, and a folder it cannot hold could be renamed under it. The seal
// is then broken, and no file is read.
TEST_F(KitFolderHolds, AFolderSomeoneMayDeleteCannotBeHeld) {
    for (const std::string& attacked : {kit_, base_ + "p\\"}) {
        const std::string folder = attacked.substr(0, attacked.size() - 1);
        HANDLE attacker = CreateFileA(folder.c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(attacker, INVALID_HANDLE_VALUE) << folder;
        KitFolderFiles files(kit_);
        EXPECT_EQ(FindKitSealFault(SealOfTwoFiles().data(), "SETUP", files),
                  "the kit folder cannot be held")
            << folder;
        EXPECT_FALSE(files.Holds(kit_ + "SETUP.INI")) << folder;
        CloseHandle(attacker);
    }
}

// Held, no folder of the path can be renamed, so none can be put in its place; the folder's
// identity stays the held one. Once the files are let go, the folders can be renamed again.
TEST_F(KitFolderHolds, TheFoldersAboveTheKitCannotBeRenamedWhileHeld) {
    const std::string p = base_ + "p", kit = kit_.substr(0, kit_.size() - 1);
    {
        KitFolderFiles files(kit_);
        ASSERT_TRUE(files.HoldFolder());
        for (const std::string& folder : {kit, p}) {
            EXPECT_FALSE(MoveFileA(folder.c_str(), (folder + "-moved").c_str())) << folder;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION)) << folder;
        }
        EXPECT_FALSE(files.FolderReplaced());
        // Others may still list the folders and open them as an ordinary program does.
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((kit_ + "*").c_str(), &found);
        EXPECT_NE(search, INVALID_HANDLE_VALUE);
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }
    ASSERT_TRUE(MoveFileA(p.c_str(), (p + "-moved").c_str()));
    ASSERT_TRUE(MoveFileA((p + "-moved").c_str(), p.c_str()));
}

// The private copy of the INI: the profile API reads it while it is held, nobody may write or
// delete it meanwhile, and it is gone once the files are let go.
TEST_F(KitFolderHolds, ThePrivateCopyIsReadByTheProfileApiAndHeld) {
    std::string copy;
    {
        KitFolderFiles files(kit_);
        ASSERT_EQ(files.Digest("SETUP.INI", 1000).status, FileDigestStatus::Hashed);
        ASSERT_TRUE(files.MakePrivateCopy(kit_ + "SETUP.INI", base_));
        copy = files.PrivateCopyPath();
        EXPECT_EQ(copy.rfind(base_ + "KIT", 0), 0u) << copy;
        char value[64] = "";
        EXPECT_EQ(GetPrivateProfileStringA("Windows NT - Privileged", "Command", "", value,
                                           sizeof value, copy.c_str()),
                  8u);
        EXPECT_STREQ(value, "tool.exe");
        HANDLE writer = CreateFileA(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(DeleteFileA(copy.c_str()));
    }
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
