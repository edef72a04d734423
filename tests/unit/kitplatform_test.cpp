// kitcheck's platform seam: SETUP.EXE's own code, run against an installed KitMachine, sees
// the machine described - folders, file name, clock, environment, code page, language,
// Windows version - and INI files read through the portable reader.
#include "kitcheck/kitplatform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/driveutils.h"
#include "identity/translator.h"
#include "kitfixture.h"
#include "host/environment.h"
#include "host/iniutils.h"
#include "host/platform.h"
#include "launch/distcheckpath.h"
#include "launch/oscategory.h"
#include "tokenize/simpletokenize.h"

namespace {

class KitPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine_.exeName = "INSTALL.EXE";
        machine_.insdir = "E:\\SOFTWA~1\\KIT";
        machine_.insdirLong = "E:\\Software Kits\\Kit";
        machine_.now = std::tm{};
        machine_.now.tm_year = 2007 - 1900;
        machine_.now.tm_mon = 7;
        machine_.now.tm_mday = 21;
        machine_.now.tm_hour = 14;
        machine_.now.tm_min = 5;
    }
    void TearDown() override {
        ResetPlatform();
        if (!iniPath_.empty()) std::remove(iniPath_.c_str());
    }
    std::string WriteIni(const std::string& bytes) {
        iniPath_ = ::testing::TempDir() + "kitplatform_" + std::to_string(getpid()) + ".ini";
        std::FILE* out = std::fopen(iniPath_.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return iniPath_;
    }
    KitMachine machine_;
    std::string iniPath_;
};

TEST_F(KitPlatformTest, TheKitFoldersAndFileNameAreTheMachines) {
    const KitPlatformScope described(machine_);
    std::string text;
    GetProgramFolder(text, 1);
    EXPECT_EQ(text, "E:\\SOFTWA~1\\KIT\\");
    GetProgramFolder(text, 0);
    EXPECT_EQ(text, "E:\\Software Kits\\Kit\\");
    GetProgramFileName(text, 1);
    EXPECT_EQ(text, "INSTALL.EXE");
    GetProgramFileName(text, 0);
    EXPECT_EQ(text, "INSTALL");
    // Only the kit folder has a short form; other paths stay as they are.
    text = "e:\\software kits\\kit\\Data\\a.txt";
    MakeShortPath(text);
    EXPECT_EQ(text, "E:\\SOFTWA~1\\KIT\\Data\\a.txt");
    text = "E:\\Software Kits\\Kit2\\a.txt";
    MakeShortPath(text);
    EXPECT_EQ(text, "E:\\Software Kits\\Kit2\\a.txt");
}

// The kit as SETUP.EXE finds it for its run, and the temporary folder its log falls back to:
// the machine's, whatever the build server's own module path and temporary folder are.
TEST_F(KitPlatformTest, TheKitLocationAndTemporaryFolderAreTheMachines) {
    const KitPlatformScope described(machine_);
    const KitLocation kit = FindKitLocation();
    EXPECT_EQ(kit.shortFolder, "E:\\SOFTWA~1\\KIT\\");
    EXPECT_EQ(kit.longFolder, "E:\\Software Kits\\Kit\\");
    EXPECT_EQ(kit.baseName, "INSTALL");
    EXPECT_EQ(kit.ansiName, 1);
    EXPECT_EQ(TemporaryFolder(), "C:\\Windows\\Temp\\");  // the default TMP

    struct Case { const char* tmp; const char* temp; const char* folder; } cases[] = {
        {"D:\\Tmp", "D:\\Temp", "D:\\Tmp\\"},  // TMP first, given its backslash
        {"", "D:\\Temp\\", "D:\\Temp\\"},       // an empty TMP: TEMP
        {"", "", ""},                          // neither: none
    };
    for (const Case& c : cases) {
        SetMachineVariable(machine_, "TMP", c.tmp);
        SetMachineVariable(machine_, "TEMP", c.temp);
        const KitPlatformScope described(machine_);
        EXPECT_EQ(TemporaryFolder(), c.folder) << c.tmp << " " << c.temp;
    }
}

TEST_F(KitPlatformTest, TheClockIsTheMachines) {
    const KitPlatformScope described(machine_);
    std::string text = "$YYYY$-$MM$-$DD$ $TIME$ $YYYYMMDD(-21)$";
    ExpandMacros(text, MacroTable(), 1000, FolderMacroValues());
    EXPECT_EQ(text, "2007-08-21 14:05 20070731");
}

TEST_F(KitPlatformTest, EnvironmentComesFromTheMachineWithoutRegardToCase) {
    SetMachineVariable(machine_, "programfiles", "E:\\Apps");
    SetMachineVariable(machine_, "KITROOT", "\\\\server\\kits");
    const KitPlatformScope described(machine_);
    std::string out;
    ASSERT_EQ(ExpandCheckEnvironment("%ProgramFiles%\\T;%COMSPEC%;%kitroot%;%HOME%;%windir", out),
              1);
    EXPECT_EQ(out, "E:\\Apps\\T;C:\\Windows\\system32\\cmd.exe;\\\\server\\kits;%HOME%;%windir");
    ASSERT_EQ(ExpandCheckEnvironment("%TEMP%|%SystemDrive%|%ProgramFiles(x86)%", out), 1);
    EXPECT_EQ(out, "C:\\Windows\\Temp|C:|C:\\Program Files (x86)");
    // The build server's own variables are never read.
    setenv("KITPLATFORM_TEST_ONLY", "leaked", 1);
    ASSERT_EQ(ExpandCheckEnvironment("%KITPLATFORM_TEST_ONLY%", out), 1);
    EXPECT_EQ(out, "%KITPLATFORM_TEST_ONLY%");
    unsetenv("KITPLATFORM_TEST_ONLY");
}

TEST_F(KitPlatformTest, IniFilesAreReadThroughThePortableReader) {
    const KitPlatformScope described(machine_);
    const std::string path = WriteIni("[Control]\r\nEnableDebug = \"Yes\" \r\n[windows 98]\r\n"
                                      "Command=x\r\n[Windows 98]\r\nVisible=No\r\n");
    std::string value;
    EXPECT_EQ(ReadIniString("CONTROL", "enabledebug", "No", path.c_str(), value), 3u);
    EXPECT_EQ(value, "Yes");
    ReadIniString("Windows 98", "Visible", "Yes", path.c_str(), value);
    EXPECT_EQ(value, "Yes");  // only the first [Windows 98] is consulted
    ReadIniString(nullptr, nullptr, "", path.c_str(), value);
    EXPECT_EQ(value, "Control\nwindows 98\nWindows 98");
    ReadIniString("Control", "EnableDebug", "No", (path + ".missing").c_str(), value);
    EXPECT_EQ(value, "No");
    ReadIniString("Control", "EnableDebug", "No", "/dev/zero", value);
    EXPECT_EQ(value, "No");
}

TEST_F(KitPlatformTest, CodePageLanguageAndDrives) {
    machine_.codePage = 932;
    machine_.userLanguage = 0x0411;
    {
        const KitPlatformScope described(machine_);
        EXPECT_EQ(ThePlatform().isDbcsLeadByte(0x81), 1);
        EXPECT_EQ(ThePlatform().isDbcsLeadByte(0xA0), 0);
        char language[8] = "";
        EXPECT_EQ(ThePlatform().getUserDefaultLanguage(language, sizeof language), 5);
        EXPECT_STREQ(language, "0411");
        std::uint64_t freeBytes = 1;
        EXPECT_EQ(GetDriveFreeBytes64("C:\\", freeBytes), 0);  // a drive is never asked
        EXPECT_EQ(freeBytes, 0u);
    }

    machine_.codePage = 1252;
    const KitPlatformScope described(machine_);
    EXPECT_EQ(ThePlatform().isDbcsLeadByte(0x81), 0);
}

TEST_F(KitPlatformTest, TheWindowsVersionNamesTheCategory) {
    struct Case {
        unsigned long platformId, version;
        int privileged;
        const char* category;
    } cases[] = {
        {2, 0x0A, 1, "Windows NT - Privileged"}, {2, 0x0105, 0, "Windows NT - Non-Privileged"},
        {1, 0x0A04, 1, "Windows 98"},            {1, 0x5A04, 0, "Windows 98"},
        {1, 0x0004, 1, "Windows 95"},            {0, 0x0003, 1, "Unrecognized"},
    };
    for (const Case& c : cases) {
        machine_.platformId = c.platformId;
        machine_.version = c.version;
        machine_.privileged = c.privileged;
        const KitPlatformScope described(machine_);
        EXPECT_EQ(OsCategory(), c.category) << c.platformId << " " << c.version;
    }
}

// A scope is one question about one machine: when it ends, the table and the machine that were
// in place before answer again, an outer scope's as well as the build's own.
TEST_F(KitPlatformTest, AScopeRestoresTheTableAndMachineBeforeIt) {
    const Platform build = ThePlatform();
    KitMachine nineEight = machine_;
    nineEight.platformId = 1;
    nineEight.version = 0x0A04;
    nineEight.codePage = 932;
    {
        const KitPlatformScope outer(machine_);
        {
            const KitPlatformScope inner(nineEight);
            EXPECT_EQ(OsCategory(), "Windows 98");
            EXPECT_EQ(ThePlatform().isDbcsLeadByte(0x81), 1);
            EXPECT_EQ(InstalledKitMachine().version, 0x0A04u);
        }
        EXPECT_EQ(OsCategory(), "Windows NT - Privileged");
        EXPECT_EQ(ThePlatform().isDbcsLeadByte(0x81), 0);
        EXPECT_EQ(InstalledKitMachine().exeName, "INSTALL.EXE");
        std::string name;
        GetProgramFileName(name, 1);
        EXPECT_EQ(name, "INSTALL.EXE");
    }
#define LAUNCH_EXPECT_BUILD_ENTRY(result, name, parameters) \
    EXPECT_EQ(ThePlatform().name, build.name) << #name;
    LAUNCH_PLATFORM_ENTRIES(LAUNCH_EXPECT_BUILD_ENTRY)
#undef LAUNCH_EXPECT_BUILD_ENTRY
    std::string name;
    GetProgramFileName(name, 1);
    EXPECT_EQ(name, "SETUP.EXE");  // the native fake's module path
}

TEST(KitMachine, DefaultsDescribeA32BitProgramOn64BitWindows) {
    const KitMachine machine;
    EXPECT_EQ(machine.exeName, "SETUP.EXE");
    EXPECT_EQ(machine.insdir, "D:\\KIT");
    EXPECT_EQ(machine.codePage, 1252);
    EXPECT_EQ(machine.userLanguage, 0x0409u);
    const std::tm now = KitMachine::CurrentLocalTime();
    EXPECT_GE(now.tm_year, 120);  // the build server's clock, read at construction
    EXPECT_EQ(machine.environment.size(), 9u);
}

// Windows paths in the kit folder name the checked kit's files as Windows finds them: name by
// name without regard to letter case, an exact spelling first; paths elsewhere name nothing.
TEST(KitFiles, KitPathsAreFoundWithoutRegardToLetterCase) {
    TempKit kit;
    kit.Write("Setup/Tool.exe", "MZ");
    kit.Write("RUZIREDE.LKP", "0 0 \"a\" \"b\"");
    kit.Write("RuzIreFR.LKP/", "");
    kit.Write("ruzirees.lkp", "x");
    kit.Write("RuzIreES.LKP", "y");
    KitMachine machine;
    machine.insdir = "D:\\KIT";
    machine.insdirLong = "D:\\Software Kits\\Tool";
    machine.hostFolder = kit.Folder();
    const KitPlatformScope described(machine);

    struct Case {
        const char* windowsPath;
        const char* hostName;  // null: not found
        KitPathKind kind;
    } cases[] = {
        {"D:\\KIT\\RuzIreDE.LKP", "RUZIREDE.LKP", KitPathKind::File},
        {"d:\\kit\\setup\\TOOL.EXE", "Setup/Tool.exe", KitPathKind::File},
        {"D:\\Software Kits\\Tool\\Setup", "Setup", KitPathKind::Folder},
        {"D:\\KIT\\RuzIreFR.LKP", "RuzIreFR.LKP", KitPathKind::Folder},
        {"D:\\KIT\\RuzIreES.LKP", "RuzIreES.LKP", KitPathKind::File},  // the exact spelling
        {"D:\\KIT\\RuzIreJP.LKP", nullptr, KitPathKind::Missing},
        {"D:\\KITS\\RuzIreDE.LKP", nullptr, KitPathKind::Missing},  // another folder
        {"C:\\RuzIreDE.LKP", nullptr, KitPathKind::Missing},
        {"D:\\KIT\\Setup\\Tool.exe\\x", nullptr, KitPathKind::Missing},
    };
    for (const Case& c : cases) {
        std::string host;
        KitPathKind kind = KitPathKind::Missing;
        const bool found = FindKitFile(c.windowsPath, host, &kind);
        EXPECT_EQ(found, c.hostName != nullptr) << c.windowsPath;
        if (!c.hostName) continue;
        EXPECT_EQ(host, kit.Path(c.hostName)) << c.windowsPath;
        EXPECT_EQ(kind, c.kind) << c.windowsPath;
    }

    // The translator finds its files through the same finder: the German file forces German.
    EXPECT_EQ(ForcedLanguage("D:\\KIT\\", FindKitLookupFile), -1);  // FR, ES and DE
    std::remove(kit.Path("RuzIreES.LKP").c_str());
    std::remove(kit.Path("ruzirees.lkp").c_str());
    std::filesystem::remove(kit.Path("RuzIreFR.LKP"));
    EXPECT_EQ(ForcedLanguage("D:\\KIT\\", FindKitLookupFile), 2);
    EXPECT_EQ(ForcedLanguage("D:\\KIT\\"), -1);  // the system's finder knows no D:\KIT
}

}  // namespace
