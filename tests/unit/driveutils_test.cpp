#include "host/driveutils.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/platform.h"
#include "fake_module_path.h"

namespace {

std::uint64_t g_freeBytes = 0;
int g_freeOk = 1;
std::string g_askedRoot;

int FakeFree(const char* root, std::uint64_t* freeBytes) {
    g_askedRoot = root;
    *freeBytes = g_freeBytes;
    return g_freeOk;
}

class DriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakemodule::Install("");
        ThePlatform().getDiskFreeBytes = FakeFree;
        g_freeOk = 1;
    }
    void TearDown() override { ResetPlatform(); }
};

TEST_F(DriveTest, FolderAndNamesOfTheExecutable) {
    struct Case { const char* path; const char* shortFolder; const char* longFolder;
                  const char* name; const char* base; } cases[] = {
        {"C:\\SETUP.EXE", "C:\\", "C:\\", "SETUP.EXE", "SETUP"},
        {"C:\\KITS\\SETUP.V2.EXE", "C:\\KITS\\", "C:\\KITS\\", "SETUP.V2.EXE", "SETUP.V2"},
        {"C:\\Program Files\\Kit\\SETUP.EXE", "C:\\PROGRA~1\\Kit\\", "C:\\Program Files\\Kit\\",
         "SETUP.EXE", "SETUP"},
        {"C:\\KITS\\INSTALL", "C:\\KITS\\", "C:\\KITS\\", "INSTALL", "INSTALL"},
    };
    for (const Case& c : cases) {
        fakemodule::path = c.path;
        std::string text;
        GetProgramFolder(text, kShortFolder);
        EXPECT_EQ(text, c.shortFolder) << c.path;
        GetProgramFolder(text, kLongFolder);
        EXPECT_EQ(text, c.longFolder) << c.path;
        GetProgramFileName(text, kWithExtension);
        EXPECT_EQ(text, c.name) << c.path;
        GetProgramFileName(text, kWithoutExtension);
        EXPECT_EQ(text, c.base) << c.path;
    }
}

TEST(AddTrailingBackslash, AppendsOnlyWhenMissing) {
    std::string a = "C:\\KITS", b = "C:\\KITS\\", c;
    AddTrailingBackslash(a);
    AddTrailingBackslash(b);
    AddTrailingBackslash(c);
    EXPECT_EQ(a, "C:\\KITS\\");
    EXPECT_EQ(b, "C:\\KITS\\");
    EXPECT_EQ(c, "");
}

TEST_F(DriveTest, OnlyTheFirstCharacterNamesTheDrive) {
    g_freeBytes = 123456;
    for (const char* path : {"d:\\apps", "D:", "Data"}) {
        std::uint32_t bytes = 1;
        EXPECT_EQ(GetDriveFreeBytes(path, bytes), 1) << path;
        EXPECT_EQ(bytes, 123456u) << path;
        EXPECT_EQ(g_askedRoot, "D:\\") << path;
    }
}

TEST_F(DriveTest, PathsThatNameNoDriveFail) {
    for (const char* path : {"\\\\server\\share", "1:\\", ""}) {
        std::uint32_t bytes = 7;
        EXPECT_EQ(GetDriveFreeBytes(path, bytes), 0) << path;
        EXPECT_EQ(bytes, 0u) << path;
    }
    g_freeOk = 0;
    std::uint32_t bytes = 7;
    EXPECT_EQ(GetDriveFreeBytes("C:", bytes), 0);
    EXPECT_EQ(bytes, 0u);
}

TEST_F(DriveTest, FreeSpaceAbove4GBIsCappedIn32BitsButNotIn64) {
    g_freeBytes = std::uint64_t(8) * 512 * 2000000;  // 8,192,000,000 bytes
    std::uint32_t bytes32 = 0;
    std::uint64_t bytes64 = 0;
    EXPECT_EQ(GetDriveFreeBytes("C:", bytes32), 1);
    EXPECT_EQ(bytes32, 0xFFFFFFFFu);
    EXPECT_EQ(GetDriveFreeBytes64("C:", bytes64), 1);
    EXPECT_EQ(bytes64, 8192000000ull);
}

}  // namespace
