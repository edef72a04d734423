// The Win32 answers behind the kit's names and the run log's fallback: the wide module path and
// temporary folder found at run time, the conversion without best-fit look-alikes, and the
// log file opened through a handle that is checked before writing, so that a link planted
// under its name is never written through.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/driveutils.h"
#include "host/platform.h"
#include "host/windows_include.h"
#include "launch/runlog.h"
#include "launch/runlogfile.h"

namespace {

std::string Ansi(const char16_t* text, int* usedDefault) {
    char buffer[256];
    unsigned length = 0;
    while (text[length]) ++length;
    int bytes = ThePlatform().wideToAnsi(text, length, buffer, sizeof(buffer), usedDefault);
    return bytes > 0 ? std::string(buffer, unsigned(bytes)) : std::string("(none)");
}

TEST(WideNames, ConversionMarksCharactersWithoutAFormOfTheirOwn) {
    int usedDefault = -1;
    EXPECT_EQ(Ansi(u"C:\\Kits\\Setup Kit.exe", &usedDefault), "C:\\Kits\\Setup Kit.exe");
    EXPECT_EQ(usedDefault, 0);
    // Georgian is in no ANSI code page: the default character stands in for it.
    const std::string georgian = Ansi(u"C:\\\u10d0\u10d1\\SETUP.EXE", &usedDefault);
    EXPECT_EQ(usedDefault, 1);
    EXPECT_EQ(georgian.substr(0, 3), "C:\\");
    EXPECT_EQ(georgian.substr(georgian.size() - 10), "\\SETUP.EXE");
}

// The test program lies in an ASCII folder: the UTF-16 discovery names it as the ANSI calls do.
TEST(WideNames, AnAsciiKitIsNamedAsTheAnsiCallsNameIt) {
    char16_t wide[MAX_PATH];
    ASSERT_GT(ThePlatform().getModuleFileNameWide(wide, MAX_PATH), 0u);
    const KitLocation kit = FindKitLocation();
    std::string shortFolder, longFolder, baseName;
    GetProgramFolder(shortFolder, kShortFolder);
    GetProgramFolder(longFolder, kLongFolder);
    GetProgramFileName(baseName, kWithoutExtension);
    EXPECT_EQ(kit.shortFolder, shortFolder);
    EXPECT_EQ(kit.longFolder, longFolder);
    EXPECT_EQ(kit.baseName, baseName);
    EXPECT_EQ(kit.ansiName, 1);
}

TEST(WideNames, TheTemporaryFolderIsAFolderEndingInABackslash) {
    const std::string folder = TemporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << folder;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << folder;
}

class LogInTemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override { path_ = TemporaryFolder() + "launch_nolink_test.txt"; }
    void TearDown() override {
        DeleteFileA(path_.c_str());
        RemoveDirectoryA(path_.c_str());
    }
    std::string Read() const { return Read(path_); }
    static std::string Read(const std::string& path) {
        std::string bytes;
        if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
            char buffer[256];
            std::size_t count;
            while ((count = std::fread(buffer, 1, sizeof(buffer), in)) > 0) bytes.append(buffer, count);
            std::fclose(in);
        }
        return bytes;
    }
    std::string path_;
};

// Opened through its handle, the file is appended to in text mode, as fopen's "at" does.
TEST_F(LogInTemporaryFolder, CreatesThenAppendsWithCrLfLineEnds) {
    DeleteFileA(path_.c_str());
    for (int run = 0; run < 2; ++run) {
        RunLog log;
        ASSERT_TRUE(log.Open(path_.c_str()));
        log << "run " << run << Endl;
    }
    EXPECT_EQ(Read(), "run 0\r\nrun 1\r\n");
    // Another program may read the log while it is open.
    RunLog log;
    ASSERT_TRUE(log.Open(path_.c_str()));
    EXPECT_EQ(Read(), "run 0\r\nrun 1\r\n");
}

// A folder under the name cannot be written, as a read-only folder: the log may go elsewhere.
TEST_F(LogInTemporaryFolder, AFolderUnderTheNameIsNotOpened) {
    ASSERT_TRUE(CreateDirectoryA(path_.c_str(), nullptr));
    bool refused = true;
    EXPECT_EQ(OpenLogFile(path_.c_str(), refused), nullptr);
    EXPECT_FALSE(refused);
}

// A second name of another file is refused, and that file keeps its bytes.
TEST_F(LogInTemporaryFolder, AHardLinkIsRefused) {
    const std::string target = path_ + ".target";
    {
        std::FILE* out = std::fopen(target.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("precious", out);
        std::fclose(out);
    }
    typedef BOOL(WINAPI * CreateHardLinkFunction)(LPCSTR, LPCSTR, LPSECURITY_ATTRIBUTES);
    const auto createHardLink = reinterpret_cast<CreateHardLinkFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateHardLinkA")));
    ASSERT_NE(createHardLink, nullptr);
    ASSERT_TRUE(createHardLink(path_.c_str(), target.c_str(), nullptr));
    bool refused = false;
    EXPECT_EQ(OpenLogFile(path_.c_str(), refused), nullptr);
    EXPECT_TRUE(refused);
    DeleteFileA(path_.c_str());
    EXPECT_EQ(Read(target), "precious");
    DeleteFileA(target.c_str());
}

// Whether the folder holds an entry of this name, a link to a missing file included.
bool EntryExists(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// Symbolic links under the log's name, as another user of a shared temporary folder plants
// them: one to a file that holds something, one to a file that does not exist. Under Wine,
// tests/win32/run_win32.py plants Unix links there before the run and says so in
// launch_links_planted.txt (Wine follows them as Windows follows a symbolic link, but
// CreateSymbolicLinkA makes nothing, and a link to a missing file is no entry a Windows program
// can find); elsewhere the test makes them itself. Each is refused, the file named keeps its
// bytes, and a link to a missing file creates nothing.
TEST_F(LogInTemporaryFolder, ALinkUnderTheNameIsNeverWrittenThrough) {
    const std::string folder = TemporaryFolder();
    const bool planted = EntryExists(folder + "launch_links_planted.txt");
    const struct {
        const char *link, *target, *bytes;  // bytes: null for a target that does not exist
    } cases[] = {
        {"launch_link_test.txt", "launch_link_target.txt", "precious"},
        {"launch_dangling_test.txt", "launch_dangling_target.txt", nullptr},
    };
    for (const auto& c : cases) {
        const std::string link = folder + c.link, target = folder + c.target;
        if (!planted) {
            if (c.bytes) {
                std::FILE* out = std::fopen(target.c_str(), "wb");
                ASSERT_NE(out, nullptr) << target;
                std::fputs(c.bytes, out);
                std::fclose(out);
            }
            const DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
            CreateSymbolicLinkA(link.c_str(), target.c_str(), kUnprivileged);
            ASSERT_TRUE(EntryExists(link)) << "no link could be made: " << link;
        }
        ASSERT_EQ(EntryExists(target), c.bytes != nullptr) << target;

        bool refused = false;
        std::FILE* opened = OpenLogFile(link.c_str(), refused);
        if (opened) {
            std::fputs("written through the link", opened);
            std::fclose(opened);
        }
        EXPECT_EQ(opened, nullptr) << link;
        EXPECT_TRUE(refused) << link;
        if (c.bytes)
            EXPECT_EQ(Read(target), c.bytes) << target;
        else
            EXPECT_FALSE(EntryExists(target)) << "the link's target was created: " << target;
        if (!planted) {
            DeleteFileA(link.c_str());
            DeleteFileA(target.c_str());
        }
    }
}

}  // namespace
