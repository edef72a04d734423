// The restart's own file under Wine: the running test program holds its own file as SETUP.EXE
// does, and the restart is let through only for that very file; a SUBST drive made with
// DefineDosDevice is restarted by the folder it stands for.
#include "launch/ownprogramfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/driveutils.h"
#include "host/platform.h"
#include "host/windows_include.h"
#include "identity/sealblock.h"

namespace {

std::string OwnPath() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::vector<char> ReadFileBytes(const std::string& path) {
    std::vector<char> bytes;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return bytes;
    char block[65536];
    for (std::size_t count; (count = std::fread(block, 1, sizeof block, in)) > 0;)
        bytes.insert(bytes.end(), block, block + count);
    std::fclose(in);
    return bytes;
}

class OwnProgramFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        copy_ = std::string(temp) + "ownprogramfile_" + std::to_string(GetCurrentProcessId()) + ".exe";
        own_ = ReadFileBytes(OwnPath());
        ASSERT_FALSE(own_.empty());
    }
    void TearDown() override { DeleteFileA(copy_.c_str()); }

    // A copy of the running program, with one byte changed at `at` (none when negative).
    void WriteCopy(long at) {
        std::vector<char> bytes = own_;
        if (at >= 0) bytes[std::size_t(at)] ^= 1;
        std::FILE* out = std::fopen(copy_.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    long SealBlockOffset() const {
        unsigned char marker[kSealMarkerSize];
        SealMarker(marker);
        const char* start = own_.data();
        const char* found = std::search(start, start + own_.size(), marker, marker + kSealMarkerSize,
                                        [](char a, unsigned char b) { return (unsigned char)a == b; });
        return found == start + own_.size() ? -1 : long(found - start);
    }

    std::string copy_;
    std::vector<char> own_;
};

// Held, the program's file can be neither renamed nor written, and the restart may start it.
TEST_F(OwnProgramFileTest, TheRunningFileIsHeldAndMayBeRestarted) {
    const std::string own = OwnPath(), moved = own + ".moved";
    {
        OwnProgramFile file;
        file.Hold(own);
        EXPECT_EQ(file.RestartFault(own), 0u);
        EXPECT_FALSE(MoveFileA(own.c_str(), moved.c_str()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        HANDLE writer = CreateFileA(own.c_str(), GENERIC_WRITE, 7, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        // Held, it is still readable and can be started: the restart's own loader reads it.
        EXPECT_FALSE(ReadFileBytes(own).empty());
    }
    ASSERT_TRUE(MoveFileA(own.c_str(), moved.c_str()));
    ASSERT_TRUE(MoveFileA(moved.c_str(), own.c_str()));
}

// What was under the program's name when it was held is not the running program (it was
// swapped before the run could hold it): another header, another seal block. A path that
// names another file than the one held, even of the same bytes, is not restarted either; nor
// is anything when nothing could be held.
TEST_F(OwnProgramFileTest, TheRestartIsRefusedForAnyOtherFile) {
    const long timeStamp = *reinterpret_cast<const long*>(&own_[0x3C]) + 8;  // FileHeader.TimeDateStamp
    const long block = SealBlockOffset();
    ASSERT_GT(block, 0);
    for (long changed : {timeStamp, block + long(kSealBlockSize) - 1}) {
        WriteCopy(changed);
        OwnProgramFile file;
        file.Hold(copy_);
        EXPECT_EQ(file.RestartFault(copy_), static_cast<unsigned long>(ERROR_FILE_INVALID)) << changed;
    }
    WriteCopy(-1);
    {
        OwnProgramFile file;
        file.Hold(OwnPath());
        EXPECT_EQ(file.RestartFault(copy_), static_cast<unsigned long>(ERROR_FILE_INVALID));
    }
    {
        OwnProgramFile file;
        file.Hold(copy_ + ".none");
        EXPECT_EQ(file.RestartFault(copy_ + ".none"), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
    }
}

// DefineDosDevice makes a drive as SUBST does (Wine lists it, though its files cannot be
// opened through it): the restart names the folder it stands for.
TEST(SubstitutedDrive, TheRestartPathIsTheFolderTheDriveStandsFor) {
    ResetPlatform();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string target = temp;
    target.pop_back();
    char drive[] = "Q:";
    for (; drive[0] > 'F' && GetLogicalDrives() & (1u << (drive[0] - 'A')); --drive[0]) {}
    ASSERT_TRUE(DefineDosDeviceA(0, drive, target.c_str())) << GetLastError();
    const std::string kit = std::string(drive) + "\\Kit\\";
    EXPECT_EQ(UniversalPath(kit + "SETUP.EXE"), target + "\\Kit\\SETUP.EXE");
    EXPECT_EQ(UniversalPath(kit), target + "\\Kit\\");
    EXPECT_EQ(UniversalPath("C:\\Kit\\"), "C:\\Kit\\");  // a disk's drive stays
    DefineDosDeviceA(DDD_REMOVE_DEFINITION, drive, nullptr);
}

}  // namespace
