// Reading a kit's files on Windows: disk files whole, folders and devices refused unread (and
// unopened when the name shows them); a file to replace is never one of several hard links,
// and its replacement takes its name whole, with its attributes, or not at all.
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
        {"COM1", KitFileStatus::NotAFile},
        {folder + "\\lpt3.txt", KitFileStatus::NotAFile},
        {"\\\\.\\PIPE\\kitfile", KitFileStatus::NotAFile},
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

std::string Contents(const std::string& path) {
    std::string bytes;
    EXPECT_EQ(ReadKitFile(path, 1000, bytes), KitFileStatus::Read) << path;
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

TEST(KitFile, AReplacementTakesTheNameWholeWithTheAttributes) {
    const std::string file = TempPath("kitreplace_"), second = TempPath("kitsecond_");
    WriteFile(file, "old bytes");
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), kept));
    std::string read;
    KitFileIdentity identity;
    ASSERT_EQ(ReadReplaceableKitFile(file, 1000, read, identity), KitFileStatus::Read);
    EXPECT_EQ(read, "old bytes");

    // Abandoned halfway, as a crash leaves it: the original is whole.
    std::string unfinished;
    {
        KitFileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(file));
        unfinished = replacement.NewPath();
        ASSERT_TRUE(replacement.Write("new ", 4));
        replacement.Abandon();
    }
    EXPECT_EQ(Contents(file), "old bytes");
    EXPECT_EQ(Contents(unfinished), "new ");
    DeleteFileA(unfinished.c_str());

    {
        KitFileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(file));
        ASSERT_TRUE(replacement.Write("new ", 4));
        ASSERT_TRUE(replacement.Write("bytes!", 6));
        ASSERT_TRUE(replacement.Commit(identity));
        EXPECT_EQ(GetFileAttributesA(replacement.NewPath().c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(Contents(file), "new bytes!");
    EXPECT_EQ(GetFileAttributesA(file.c_str()) & kept, kept);

    // The name now holds another file than the one read: nothing is renamed.
    {
        KitFileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(file));
        ASSERT_TRUE(replacement.Write("stale", 5));
        EXPECT_FALSE(replacement.Commit(identity));
    }
    EXPECT_EQ(Contents(file), "new bytes!");

    // A file of two names is refused under either.
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(CreateHardLinkA(second.c_str(), file.c_str(), nullptr));
    EXPECT_EQ(ReadReplaceableKitFile(file, 1000, read, identity), KitFileStatus::HardLinked);
    EXPECT_EQ(ReadReplaceableKitFile(second, 1000, read, identity), KitFileStatus::HardLinked);
    EXPECT_EQ(read, "");
    DeleteFileA(second.c_str());
    DeleteFileA(file.c_str());
}

// Ctrl+C while a replacement is under way deletes its new file before the system's handler
// ends kitcheck. Here a handler of the test's own, registered first and so asked after the
// replacement's, keeps the test running; the replacement is then abandoned as a crash would
// leave it, so that only the Ctrl+C handler can have removed the file.
volatile LONG g_controlEvents = 0;
BOOL WINAPI KeepRunning(DWORD) {
    InterlockedIncrement(&g_controlEvents);
    return TRUE;
}

TEST(KitFile, CtrlCDeletesTheNewFileOfAReplacement) {
    // A console of its own, which Wine gives only to a process that asks for a new one; the
    // test's output keeps going to the standard handles it started with.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl+C not ignored
    ASSERT_TRUE(SetConsoleCtrlHandler(KeepRunning, TRUE));
    const std::string file = TempPath("kitctrlc_");
    WriteFile(file, "old bytes");
    std::string unfinished;
    {
        KitFileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(file));
        unfinished = replacement.NewPath();
        ASSERT_TRUE(replacement.Write("new ", 4));
        ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
        // The handlers run on a thread of their own: the test goes on once its own has run.
        for (int wait = 0; wait < 3000 && g_controlEvents == 0; ++wait) Sleep(10);
        replacement.Abandon();
    }
    SetConsoleCtrlHandler(KeepRunning, FALSE);
    FreeConsole();
    EXPECT_EQ(g_controlEvents, 1);
    EXPECT_EQ(GetFileAttributesA(unfinished.c_str()), INVALID_FILE_ATTRIBUTES) << unfinished;
    EXPECT_EQ(Contents(file), "old bytes");
    DeleteFileA(unfinished.c_str());
    DeleteFileA(file.c_str());
}

}  // namespace
