#include "host/driveutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "host/platform.h"
#include "fake_dos_devices.h"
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

// The kit's names on the NT family, from the module path in UTF-16. The seam's code page is
// Latin-1 with '?' as its default character, so Cyrillic and Greek letters have no form in it,
// as under a Western code page; "Ωmega" stands for a name whose ANSI form from the system would
// be a best-fit look-alike ("Omega"), which may name another folder.
TEST_F(DriveTest, TheKitIsNamedInTheFormTheCodePageHolds) {
    struct Case {
        const char* name;
        std::u16string wide;         // the module path; empty: the system has no UTF-16 path
        std::u16string shortForm;    // its 8.3 form; empty: none
        const char* ansi;            // what GetModuleFileNameA reports
        const char* shortFolder;
        const char* longFolder;
        const char* baseName;
        int ansiName;
    } cases[] = {
        {"ASCII: the names of the ANSI calls", u"C:\\Program Files\\Kit\\Setup Kit.exe", u"",
         "C:\\Program Files\\Kit\\Setup Kit.exe", "C:\\PROGRA~1\\Kit\\",
         "C:\\Program Files\\Kit\\", "Setup Kit", 1},
        {"letters of the code page", u"C:\\Kits\\Caf\u00e9\\SETUP.EXE", u"",
         "C:\\Kits\\Caf\xe9\\SETUP.EXE", "C:\\Kits\\Caf\xe9\\", "C:\\Kits\\Caf\xe9\\", "SETUP", 1},
        {"Cyrillic folder: its 8.3 form, the long base name",
         u"C:\\Kits\\\u041d\u0430\u0431\u043e\u0440\\Setup Kit.exe", u"C:\\Kits\\D0B0~1\\SETUPK~1.EXE",
         "C:\\Kits\\?????\\Setup Kit.exe", "C:\\Kits\\D0B0~1\\", "C:\\Kits\\D0B0~1\\", "Setup Kit", 1},
        {"Cyrillic file name: the 8.3 base name",
         u"C:\\Kits\\\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430.exe", u"C:\\Kits\\D183~1.EXE",
         "C:\\Kits\\?????????.exe", "C:\\Kits\\", "C:\\Kits\\", "D183~1", 1},
        {"no short names: the default character, never a look-alike",
         u"C:\\Kits\\\u03a9mega\\SETUP.EXE", u"C:\\Kits\\\u03a9mega\\SETUP.EXE",
         "C:\\Kits\\Omega\\SETUP.EXE", "C:\\Kits\\?mega\\", "C:\\Kits\\?mega\\", "SETUP", 0},
        {"no 8.3 form at all", u"C:\\Kits\\\u03a9mega\\\u03a9.exe", u"", "C:\\Kits\\Omega\\O.exe",
         "C:\\Kits\\?mega\\", "C:\\Kits\\?mega\\", "?", 0},
        {"no UTF-16 path: the ANSI calls", u"", u"", "C:\\KITS\\SETUP.V2.EXE", "C:\\KITS\\",
         "C:\\KITS\\", "SETUP.V2", 1},
        {"a root folder", u"C:\\SETUP.EXE", u"", "C:\\SETUP.EXE", "C:\\", "C:\\", "SETUP", 1},
    };
    for (const Case& c : cases) {
        fakemodule::InstallWide(c.ansi, c.wide);
        if (!c.shortForm.empty()) fakemodule::wideShortForms[c.wide] = c.shortForm;
        const KitLocation kit = FindKitLocation();
        EXPECT_EQ(kit.shortFolder, c.shortFolder) << c.name;
        EXPECT_EQ(kit.longFolder, c.longFolder) << c.name;
        EXPECT_EQ(kit.baseName, c.baseName) << c.name;
        EXPECT_EQ(kit.ansiName, c.ansiName) << c.name;
    }
}

int NoExactConversion(const char16_t*, unsigned, char*, unsigned, int* usedDefault) {
    *usedDefault = 0;
    return 0;
}

// Before Windows 2000 (no WC_NO_BEST_FIT_CHARS) and under a UTF-8 code page the system makes no
// exact conversion: the ANSI calls name the kit, as they always did.
TEST_F(DriveTest, WithoutAnExactConversionTheAnsiCallsNameTheKit) {
    fakemodule::InstallWide("C:\\Program Files\\\xd0\x9d\\SETUP.EXE",
                            u"C:\\Program Files\\\u041d\\SETUP.EXE");
    fakemodule::wideShortForms[fakemodule::widePath] = u"C:\\PROGRA~1\\D0B0~1\\SETUP.EXE";
    ThePlatform().wideToAnsi = NoExactConversion;
    const KitLocation kit = FindKitLocation();
    EXPECT_EQ(kit.longFolder, "C:\\Program Files\\\xd0\x9d\\");
    EXPECT_EQ(kit.shortFolder, "C:\\PROGRA~1\\\xd0\x9d\\");
    EXPECT_EQ(kit.baseName, "SETUP");
    EXPECT_EQ(kit.ansiName, 1);
}

std::u16string g_wideTemp;
const char* g_ansiTemp = nullptr;
unsigned WideTemp(char16_t* buffer, unsigned size) {
    return fakemodule::CopyWide(g_wideTemp, buffer, size);
}
unsigned AnsiTemp(char* buffer, unsigned size) {
    if (!g_ansiTemp) return 0;
    std::snprintf(buffer, size, "%s", g_ansiTemp);
    return unsigned(std::strlen(g_ansiTemp));
}

TEST_F(DriveTest, TheTemporaryFolderInTheFormTheCodePageHolds) {
    const std::u16string cyrillic = u"C:\\Users\\\u0410\u043d\u043d\u0430\\AppData\\Local\\Temp\\";
    struct Case {
        const char* name;
        std::u16string wide;       // GetTempPathW's answer; empty: none
        std::u16string shortForm;  // its 8.3 form; empty: none
        const char* ansi;          // GetTempPathA's answer; null: none
        const char* folder;
    } cases[] = {
        {"the long form", u"C:\\Users\\Anna\\AppData\\Local\\Temp\\", u"", "C:\\ANSI\\",
         "C:\\Users\\Anna\\AppData\\Local\\Temp\\"},
        {"a user name in Cyrillic: the 8.3 form", cyrillic,
         u"C:\\Users\\D090~1\\AppData\\Local\\Temp\\", "C:\\Users\\????\\AppData\\Local\\Temp\\",
         "C:\\Users\\D090~1\\AppData\\Local\\Temp\\"},
        {"no form the code page holds: none", cyrillic, cyrillic, "C:\\Users\\Anna\\", ""},
        {"no 8.3 form: none", cyrillic, u"", "C:\\Users\\Anna\\", ""},
        {"no GetTempPathW: GetTempPathA", u"", u"", "C:\\WINDOWS\\TEMP\\", "C:\\WINDOWS\\TEMP\\"},
        {"no folder at all", u"", u"", nullptr, ""},
    };
    ThePlatform().getTempPathWide = WideTemp;
    ThePlatform().getTempPath = AnsiTemp;
    for (const Case& c : cases) {
        fakemodule::InstallWide("", u"");
        if (!c.shortForm.empty()) fakemodule::wideShortForms[c.wide] = c.shortForm;
        g_wideTemp = c.wide;
        g_ansiTemp = c.ansi;
        EXPECT_EQ(TemporaryFolder(), c.folder) << c.name;
    }
    // Where the system makes no exact conversion, GetTempPathA answers.
    g_wideTemp = cyrillic;
    g_ansiTemp = "C:\\WINDOWS\\TEMP\\";
    ThePlatform().wideToAnsi = NoExactConversion;
    EXPECT_EQ(TemporaryFolder(), "C:\\WINDOWS\\TEMP\\");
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

// SUBST and DefineDosDevice drives give the folder they stand for, on a disk or a share, as
// often as that lies on such a drive again; a disk's or a network drive's target is a device
// and the path stays, and so does a path without a drive.
TEST_F(DriveTest, ASubstitutedDriveGivesTheFolderItStandsFor) {
    fakedosdevices::targets = {{"C:", "\\Device\\HarddiskVolume2"},
                               {"N:", "\\Device\\LanmanRedirector\\;N:0000000000012345\\server\\share"},
                               {"S:", "\\??\\C:\\Kits\\Tool"},
                               {"R:", "\\??\\C:\\"},
                               {"T:", "\\??\\S:\\Sub"},
                               {"U:", "\\??\\UNC\\server\\share\\Kits"},
                               {"W:", "\\??\\N:\\Kits"},
                               {"X:", "\\??\\Y:\\x"},
                               {"Y:", "\\??\\X:\\y"},
                               {"V:", "\\??\\Volume{12345678-abcd}\\"}};
    ThePlatform().queryDosDevice = fakedosdevices::QueryDosDevice;
    const struct { const char* path; const char* substituted; } cases[] = {
        {"C:\\KITS\\SETUP.EXE", "C:\\KITS\\SETUP.EXE"},
        {"S:\\SETUP.EXE", "C:\\Kits\\Tool\\SETUP.EXE"},
        {"R:\\KIT\\", "C:\\KIT\\"},
        {"T:\\SETUP.EXE", "C:\\Kits\\Tool\\Sub\\SETUP.EXE"},
        {"U:\\A\\", "\\\\server\\share\\Kits\\A\\"},
        {"W:\\A\\", "N:\\Kits\\A\\"},  // UniversalPath then asks for its UNC name
        {"N:\\A\\", "N:\\A\\"},
        {"V:\\A\\", "V:\\A\\"},  // a volume's name is no path to restart by
        {"Q:\\A\\", "Q:\\A\\"},  // no such drive
        {"\\\\server\\share\\A\\", "\\\\server\\share\\A\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(SubstitutedPath(c.path), c.substituted) << c.path;
    // Two drives that stand for each other end after a few steps, on one of them.
    const std::string looped = SubstitutedPath("X:\\SETUP.EXE");
    EXPECT_TRUE(looped.rfind("X:\\", 0) == 0 || looped.rfind("Y:\\", 0) == 0) << looped;
}

}  // namespace
