// The installation checks against the real C runtime and Win32 calls: _stat's view of folder
// paths, bare drives and wildcards; ExpandEnvironmentStringsA with a result that does not fit;
// the free space of a real drive.
#include "launch/distcheckpath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/windows_include.h"

namespace {

class RealFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "launch_checks_test";
        CreateDirectoryA(folder_.c_str(), nullptr);
        file_ = folder_ + "\\tool.exe";
        std::FILE* out = std::fopen(file_.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(std::string(512, 'z').data(), 1, 512, out);
        std::fclose(out);
    }
    // A path check whose folder tokens stand for this test's folder.
    PathCheck Check(const std::string& path, int number) {
        return PathCheck(path, number, folders_);
    }
    void TearDown() override {
        DeleteFileA(file_.c_str());
        RemoveDirectoryA(folder_.c_str());
        SetEnvironmentVariableA("CHECKS_WIN32_TEST", nullptr);
    }
    std::string folder_, file_;
    ProgramFilesCache programFiles_ = GivenProgramFilesFolder("C:\\Program Files");
    CheckFolders folders_ = {{"C:\\KITS\\", "C:\\KITS\\"}, &programFiles_};
};

TEST_F(RealFiles, WhatTheRuntimeReportsAsFound) {
    struct Case { std::string path; int number; int found; } cases[] = {
        {file_, -1, 1},
        {file_, 512, 1},
        {file_, 511, 0},
        {file_, -2, 0},
        {folder_, -1, 1},
        {folder_ + "\\", -1, 0},  // a folder path ending in a backslash counts as missing
        {"C:\\", -1, 1},          // except the root folder of a drive
        {"C:", -1, 0},            // a bare drive counts as missing
        {folder_ + "\\*.exe", -1, 0},
        {folder_ + "\\tool.ex?", -1, 0},
        {folder_ + "\\missing.exe", -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.path, c.number).Test(), c.found) << c.path;
}

TEST_F(RealFiles, AnExpansionThatDoesNotFitIsNeverUsed) {
    std::string fits = folder_ + std::string(999 - folder_.size(), '\\');
    ASSERT_TRUE(SetEnvironmentVariableA("CHECKS_WIN32_TEST", fits.c_str()));
    std::string out;
    EXPECT_EQ(ExpandCheckEnvironment("%CHECKS_WIN32_TEST%", out), 1);
    EXPECT_EQ(out, fits);

    std::string tooLong = folder_ + std::string(1100, '\\');
    ASSERT_TRUE(SetEnvironmentVariableA("CHECKS_WIN32_TEST", tooLong.c_str()));
    EXPECT_EQ(ExpandCheckEnvironment("%CHECKS_WIN32_TEST%", out), 0);
    // Cut short, this would name the folder; whole, it is too long to be tested.
    EXPECT_EQ(Check("%CHECKS_WIN32_TEST%", -1).Test(), 0);
    EXPECT_EQ(DiskSpaceCheck("%CHECKS_WIN32_TEST%", 0).Test(), 0);
}

TEST(RealDrive, FreeSpaceOfTheSystemDrive) {
    EXPECT_EQ(DiskSpaceCheck("C:", 0).Test(), 1);
    EXPECT_EQ(DiskSpaceCheck("c:\\anything", 1).Test(), 1);
    DiskSpaceCheck huge("C:", 2147483647);  // 2 PB
    EXPECT_EQ(huge.Test(), 0);
    EXPECT_GT(huge.FreeMegabytes(), 0u);
    EXPECT_EQ(DiskSpaceCheck("1:", 0).Test(), 0);
}

}  // namespace
