#include "launch/distcheckpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "check_folders.h"
#include "host/platform.h"
#include "launch/programfilesfolder.h"

namespace {

const std::uint64_t MB = std::uint64_t(1) << 20;
const std::uint64_t GB = MB << 10;
const std::uint64_t TB = GB << 10;

std::uint64_t g_freeBytes = 0;
int g_freeOk = 1;
int g_freeCalls = 0;
std::string g_askedRoot;

int FakeFree(const char* root, std::uint64_t* freeBytes) {
    ++g_freeCalls;
    g_askedRoot = root;
    *freeBytes = g_freeOk ? g_freeBytes : 0;
    return g_freeOk;
}

unsigned FailingExpand(const char*, char*, unsigned) { return 0; }

// The build's own expansion, but filling a buffer that is too small with as much as fits,
// NUL-terminated: the worst a system may leave behind when it reports the size it needs.
unsigned (*g_realExpand)(const char*, char*, unsigned) = nullptr;
unsigned TruncatingExpand(const char* text, char* buffer, unsigned size) {
    std::string whole(1 << 16, '\0');
    unsigned needed = g_realExpand(text, &whole[0], unsigned(whole.size()));
    std::size_t length = std::min<std::size_t>(needed - 1, size - 1);
    std::memcpy(buffer, whole.data(), length);
    buffer[length] = '\0';
    return needed;
}

void UseTruncatingExpansion() {
    ResetPlatform();
    g_realExpand = ThePlatform().expandEnvironment;
    ThePlatform().expandEnvironment = TruncatingExpand;
}

class DiskSpaceCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThePlatform().getDiskFreeBytes = FakeFree;
        g_freeOk = 1;
        g_freeCalls = 0;
        g_askedRoot.clear();
    }
    void TearDown() override {
        ResetPlatform();
        unsetenv("CHECKS_TEST_DRIVE");
    }
};

TEST_F(DiskSpaceCheckTest, RequiredMegabytesAgainstTheRealFreeSpace) {
    struct Case { int number; std::uint64_t freeBytes; int result; std::uint64_t freeMb; } cases[] = {
        {4095, 4 * GB - MB, 1, 0},
        {4096, 4 * GB - MB, 0, 4095},  // no wrap to a threshold of 0
        {4096, 4 * GB, 1, 0},
        {5000, 4 * GB, 0, 4096},
        {5000, TB, 1, 0},               // no cap of the free space at 4 GB
        {4100, GB, 0, 1024},            // no wrap to 4 MB
        {-1, 4 * GB - MB, 1, 0},        // an absent number asks for 4095 MB
        {-1, 4 * GB - MB - 1, 0, 4094},
        {-1, 4 * GB, 1, 0},
        {-1, TB, 1, 0},
        {-2, TB, 0, 1024 * 1024},       // other negative counts are never satisfied
        {INT_MIN, TB, 0, 1024 * 1024},
        {0, 0, 1, 0},
        {50, 50 * MB, 1, 0},
        {50, 50 * MB - 1, 0, 49},
        {INT_MAX, TB, 0, 1024 * 1024},
        {INT_MAX, std::uint64_t(INT_MAX) * MB, 1, 0},
    };
    for (const Case& c : cases) {
        g_freeBytes = c.freeBytes;
        DiskSpaceCheck check("C:", c.number);
        EXPECT_EQ(check.Test(), c.result) << c.number << " MB against " << c.freeBytes;
        EXPECT_EQ(check.FreeMegabytes(), c.freeMb) << c.number << " MB against " << c.freeBytes;
    }
    EXPECT_EQ(g_askedRoot, "C:\\");
}

TEST_F(DiskSpaceCheckTest, AFailedDriveQueryFailsAndResetsTheFreeMegabytes) {
    DiskSpaceCheck check("D:", 10);
    g_freeBytes = 5 * MB;
    ASSERT_EQ(check.Test(), 0);
    ASSERT_EQ(check.FreeMegabytes(), 5u);
    g_freeOk = 0;
    EXPECT_EQ(check.Test(), 0);
    EXPECT_EQ(check.FreeMegabytes(), 0u);
    // Only 0 MB is asked: still no pass without an answer from the drive.
    DiskSpaceCheck zero("D:", 0);
    EXPECT_EQ(zero.Test(), 0);
}

TEST_F(DiskSpaceCheckTest, OnlyTheFirstCharacterNamesTheDrive) {
    g_freeBytes = TB;
    struct Case { const char* text; const char* root; } cases[] = {
        {"d:\\apps", "D:\\"}, {"D:", "D:\\"}, {"Data", "D:\\"}, {"z", "Z:\\"}, {"e: ", "E:\\"},
    };
    for (const Case& c : cases) {
        DiskSpaceCheck check(c.text, 1);
        EXPECT_EQ(check.Test(), 1) << c.text;
        EXPECT_EQ(g_askedRoot, c.root) << c.text;
    }
    for (const char* text : {"\\\\server\\share", "1:", " C:", "\tC:"}) {
        g_freeCalls = 0;
        DiskSpaceCheck check(text, 1);
        EXPECT_EQ(check.Test(), 0) << text;
        EXPECT_EQ(g_freeCalls, 0) << text;
    }
}

TEST_F(DiskSpaceCheckTest, EnvironmentReferencesAreExpandedButNotMacros) {
    g_freeBytes = TB;
    setenv("CHECKS_TEST_DRIVE", "e:", 1);
    DiskSpaceCheck check("%CHECKS_TEST_DRIVE%", 10);
    EXPECT_EQ(check.Test(), 1);
    EXPECT_EQ(g_askedRoot, "E:\\");
    EXPECT_EQ(check.Text(), "%CHECKS_TEST_DRIVE%");  // the stored text stays unexpanded
}

TEST_F(DiskSpaceCheckTest, AnExpansionThatDoesNotFitOrFailsIsNeverTestedTruncated) {
    UseTruncatingExpansion();
    ThePlatform().getDiskFreeBytes = FakeFree;
    g_freeBytes = TB;
    // Truncated to 999 bytes this would still name drive C and pass.
    setenv("CHECKS_TEST_DRIVE", ("C:\\" + std::string(1100, 'x')).c_str(), 1);
    DiskSpaceCheck tooLong("%CHECKS_TEST_DRIVE%", 1);
    EXPECT_EQ(tooLong.Test(), 0);
    EXPECT_EQ(g_freeCalls, 0);
    // 999 bytes and the NUL fit exactly.
    setenv("CHECKS_TEST_DRIVE", ("C:\\" + std::string(996, 'x')).c_str(), 1);
    DiskSpaceCheck fits("%CHECKS_TEST_DRIVE%", 1);
    EXPECT_EQ(fits.Test(), 1);
    setenv("CHECKS_TEST_DRIVE", ("C:\\" + std::string(997, 'x')).c_str(), 1);
    DiskSpaceCheck oneOver("%CHECKS_TEST_DRIVE%", 1);
    EXPECT_EQ(oneOver.Test(), 0);

    ThePlatform().expandEnvironment = FailingExpand;
    g_freeCalls = 0;
    DiskSpaceCheck failing("C:", 1);
    EXPECT_EQ(failing.Test(), 0);
    EXPECT_EQ(g_freeCalls, 0);
}

TEST_F(DiskSpaceCheckTest, AnEmptyTextNeverPasses) {
    g_freeBytes = TB;
    DiskSpaceCheck check("", 0);
    EXPECT_EQ(check.Test(), 0);
    EXPECT_EQ(g_freeCalls, 0);
}

TEST(DistCheck, TheBaseTestNeverHoldsAndKindsAreSetByTheConstructors) {
    DistCheck base("x", 1, 7);
    EXPECT_EQ(base.Test(), 0);
    EXPECT_EQ(base.KindOf(), 7);
    EXPECT_EQ(PathCheck("p", 2, TestCheckFolders()).KindOf(), 0);
    EXPECT_EQ(DiskSpaceCheck("C:", 3).KindOf(), 1);
    // A check is deleted through its base pointer.
    DistCheck* check = new DiskSpaceCheck("C:", 3);
    delete check;
}

// Path checks against real files in a folder of their own.
class PathCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::string(::testing::TempDir()) + "pathcheck_XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        ResetPlatform();
        unsetenv("CHECKS_TEST_DIR");
        for (const std::string& file : files_) std::remove(file.c_str());
        rmdir((dir_ + "/sub").c_str());
        rmdir(dir_.c_str());
    }
    PathCheck Check(const std::string& path, int number) {
        return PathCheck(path, number, folders_);
    }
    std::string MakeFile(const char* name, std::size_t size) {
        std::string path = dir_ + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::string bytes(size, 'z');
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        files_.push_back(path);
        return path;
    }
    std::string dir_;
    std::vector<std::string> files_;
    ProgramFilesCache programFiles_ = GivenProgramFilesFolder("C:\\Program Files");
    CheckFolders folders_ = {{"C:\\KITS\\", "C:\\KITS\\"}, &programFiles_};
};

TEST_F(PathCheckTest, SizeAndExistence) {
    std::string file = MakeFile("tool.exe", 512);
    std::string empty = MakeFile("empty.ini", 0);
    ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
    struct Case { std::string path; int number; int found; } cases[] = {
        {file, -1, 1},
        {file, 512, 1},
        {file, 511, 0},
        {file, 513, 0},
        {file, 0, 0},
        {file, -2, 0},
        {file, -512, 0},
        {file, INT_MIN, 0},
        {empty, 0, 1},
        {empty, -1, 1},
        {dir_ + "/sub", -1, 1},  // a folder counts as found with any size
        {dir_ + "/missing.exe", -1, 0},
        {dir_ + "/missing.exe", 0, 0},
        {dir_ + "/sub/missing", -1, 0},
    };
    for (const Case& c : cases) {
        PathCheck check(c.path, c.number, folders_);
        EXPECT_EQ(check.Test(), c.found) << c.path << " ;" << c.number;
    }
}

TEST_F(PathCheckTest, EnvironmentReferencesAreExpanded) {
    MakeFile("tool.exe", 3);
    setenv("CHECKS_TEST_DIR", dir_.c_str(), 1);
    PathCheck check("%CHECKS_TEST_DIR%/tool.exe", 3, folders_);
    EXPECT_EQ(check.Test(), 1);
    EXPECT_EQ(check.Text(), "%CHECKS_TEST_DIR%/tool.exe");
    PathCheck other("%CHECKS_TEST_DIR%/tool.exe", 4, folders_);
    EXPECT_EQ(other.Test(), 0);
    // An unknown reference stays as written, and no such file exists.
    PathCheck unknown("%CHECKS_NO_SUCH_VARIABLE%/tool.exe", -1, folders_);
    EXPECT_EQ(unknown.Test(), 0);
}

TEST_F(PathCheckTest, AnExpansionToNothingIsNotFound) {
    setenv("CHECKS_TEST_DIR", "", 1);
    PathCheck check("%CHECKS_TEST_DIR%", -1, folders_);
    EXPECT_EQ(check.Test(), 0);
}

TEST_F(PathCheckTest, AnExpansionThatDoesNotFitOrFailsIsNotFound) {
    // The folder followed by slashes names the folder at any length, so a truncated text would
    // be found; the whole text is too long to be tested.
    UseTruncatingExpansion();
    setenv("CHECKS_TEST_DIR", (dir_ + std::string(1100, '/')).c_str(), 1);
    PathCheck tooLong("%CHECKS_TEST_DIR%", -1, folders_);
    EXPECT_EQ(tooLong.Test(), 0);
    // The same folder within 999 bytes is found.
    setenv("CHECKS_TEST_DIR", (dir_ + std::string(999 - dir_.size(), '/')).c_str(), 1);
    PathCheck fits("%CHECKS_TEST_DIR%", -1, folders_);
    EXPECT_EQ(fits.Test(), 1);

    ThePlatform().expandEnvironment = FailingExpand;
    PathCheck failing(dir_, -1, folders_);
    EXPECT_EQ(failing.Test(), 0);
}

// Macro tokens: the Program Files folder comes from a shell answer the test gives, the date
// from a fixed clock.
std::string g_shellFolder;
int g_shellCalls = 0;
int FakeShellFolder(std::string& folder) {
    ++g_shellCalls;
    folder = g_shellFolder;
    return 1;
}

std::tm FixedNow() {
    std::tm now{};
    now.tm_year = 2007 - 1900;
    now.tm_mon = 7;  // August
    now.tm_mday = 21;
    now.tm_hour = 14;
    now.tm_min = 5;
    now.tm_sec = 9;
    return now;
}

class PathCheckMacroTest : public PathCheckTest {
protected:
    void SetUp() override {
        PathCheckTest::SetUp();
        sources_ = PlatformProgramFilesSources();
        sources_.shellSpecialFolder = FakeShellFolder;
        FreshProgramFiles();
        g_shellFolder = dir_;
        ThePlatform().localNow = FixedNow;
    }
    // A cache that has not found the folder yet, as at the start of a run.
    void FreshProgramFiles() {
        programFiles_ = ProgramFilesCache();
        programFiles_.sources = &sources_;
        g_shellCalls = 0;
    }
    ProgramFilesSources sources_;
};

TEST_F(PathCheckMacroTest, ProgramFilesTokenIsReplacedOnlyInCapitals) {
    MakeFile("tool.exe", 9);
    EXPECT_EQ(Check("$PROGFILES$/tool.exe", 9).Test(), 1);
    EXPECT_EQ(Check("$PROGFILES$/tool.exe", 8).Test(), 0);
    EXPECT_EQ(g_shellCalls, 1);  // kept after the first look-up
    // Another spelling has the folder looked up but stays literal, so nothing is found.
    FreshProgramFiles();
    EXPECT_EQ(Check("$ProgFiles$/tool.exe", -1).Test(), 0);
    EXPECT_EQ(g_shellCalls, 1);
    // Without the token the folder is not asked for.
    FreshProgramFiles();
    EXPECT_EQ(Check(dir_ + "/tool.exe", -1).Test(), 1);
    EXPECT_EQ(g_shellCalls, 0);
}

TEST_F(PathCheckMacroTest, DateTokensAndTheirOffsetsAreReplaced) {
    MakeFile("log20070820.txt", 1);
    MakeFile("2007.dat", 1);
    EXPECT_EQ(Check(dir_ + "/log$YYYYMMDD(-1)$.txt", -1).Test(), 1);
    EXPECT_EQ(Check(dir_ + "/log$YYYYMMDD(0)$.txt", -1).Test(), 0);
    EXPECT_EQ(Check(dir_ + "/$YYYY$.dat", 1).Test(), 1);
}

// Macros come first, so a macro value that holds an environment reference is expanded fully;
// an environment value that holds a macro token stays literal.
TEST_F(PathCheckMacroTest, MacrosAreReplacedBeforeEnvironmentReferences) {
    MakeFile("tool.exe", 1);
    setenv("CHECKS_TEST_DIR", dir_.c_str(), 1);
    g_shellFolder = "%CHECKS_TEST_DIR%";
    EXPECT_EQ(Check("$PROGFILES$/tool.exe", 1).Test(), 1);

    FreshProgramFiles();
    g_shellFolder = dir_;
    setenv("CHECKS_TEST_DIR", "$PROGFILES$", 1);
    EXPECT_EQ(Check("%CHECKS_TEST_DIR%/tool.exe", 1).Test(), 0);
}

// The folders a path check was given stand for the folder tokens; a folder given to the cache
// is never looked up. (The expansion kitcheck shows, without a test of the file system.)
TEST_F(PathCheckMacroTest, TheFoldersGivenStandForTheTokens) {
    folders_.kit = {"E:\\KIT~1\\", "E:\\Kit Folder\\\\"};
    programFiles_ = GivenProgramFilesFolder("P:\\Progs\\");
    setenv("CHECKS_TEST_DIR", "env", 1);
    std::string path;
    ASSERT_EQ(ExpandCheckPath("$INSDIR$|$INSDIRLONG$|$PROGFILES$|$YYYY$|%CHECKS_TEST_DIR%",
                              folders_, path),
              1);
    EXPECT_EQ(path, "E:\\KIT~1|E:\\Kit Folder|P:\\Progs|2007|env");
    EXPECT_EQ(g_shellCalls, 0);
    MakeFile("tool.exe", 1);
    folders_.kit = {dir_, dir_};
    EXPECT_EQ(Check("$INSDIR$/tool.exe", 1).Test(), 1);
    EXPECT_EQ(Check("$INSDIRLONG$/tool.exe", 2).Test(), 0);
}

// Sizes are compared as 32-bit signed values; sparse files make the big sizes cheap.
TEST_F(PathCheckTest, BigFilesCompareTheirLow32BitsButNeverMatchANegativeNumber) {
    std::string big = MakeFile("big.bin", 0);
    if (truncate(big.c_str(), off_t((std::uint64_t(1) << 32) + 7)) != 0)
        GTEST_SKIP() << "no sparse files in " << dir_;
    EXPECT_EQ(Check(big, 7).Test(), 1);
    EXPECT_EQ(Check(big, -1).Test(), 1);
    ASSERT_EQ(truncate(big.c_str(), off_t((std::uint64_t(1) << 32) - 5)), 0);
    EXPECT_EQ(Check(big, -5).Test(), 0);
}

}  // namespace
