#include "launch/checkloops.h"

#include <gtest/gtest.h>

#include "temp_path.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check_folders.h"
#include "host/platform.h"
#include "launch/distcheckpathwrapper.h"
#include "launch/runlog.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A check with a fixed answer that records whether it was tested.
struct FixedCheck : DistCheck {
    FixedCheck(const char* text, int number, int answer, int* tested)
        : DistCheck(text, number, kPathKind), answer_(answer), tested_(tested) {}
    int Test() override {
        ++*tested_;
        return answer_;
    }
    int answer_;
    int* tested_;
};

class CheckLoopsTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = UniqueTempPath("checkloops");
        std::remove(path_.c_str());
        ASSERT_TRUE(log_.Open(path_.c_str()));
    }
    void TearDown() override {
        log_.Close();
        std::remove(path_.c_str());
        ResetPlatform();
    }
    void Add(const char* text, int number, int answer) {
        tested_.push_back(0);
        list_.Append(std::make_unique<FixedCheck>(text, number, answer, &tested_.back()));
    }
    std::string LogText() {
        log_.Close();
        return ReadAll(path_);
    }

    std::string path_;
    RunLog log_;
    CheckList list_;
    std::deque<int> tested_;  // a deque keeps the addresses the checks hold
};

TEST_F(CheckLoopsTest, PathChecksStopAtTheFirstFound) {
    Add("C:\\a.exe", -1, 0);
    Add("C:\\b.exe", 512, 1);
    Add("C:\\c.exe", 7, 1);
    EXPECT_EQ(RunPathChecks(list_, log_), 1);
    EXPECT_EQ(LogText(),
              "Check path [0] failed test : C:\\a.exe (-1)\n"
              "Check path [1] found : C:\\b.exe (512). Package already installed\n");
    EXPECT_EQ(tested_, (std::deque<int>{1, 1, 0}));
}

TEST_F(CheckLoopsTest, PathChecksNoneFound) {
    Add("C:\\a.exe", -1, 0);
    Add("tool.ini ", -7, 0);
    EXPECT_EQ(RunPathChecks(list_, log_), 0);
    EXPECT_EQ(LogText(),
              "Check path [0] failed test : C:\\a.exe (-1)\n"
              "Check path [1] failed test : tool.ini  (-7)\n"
              "Package is not already installed\n");
}

TEST_F(CheckLoopsTest, EmptyLists) {
    EXPECT_EQ(RunPathChecks(list_, log_), 0);
    EXPECT_EQ(RunDiskSpaceChecks(list_, log_), 1);
    EXPECT_EQ(LogText(),
              "Package is not already installed\n"
              "Disk space check completed successfully\n");
}

TEST_F(CheckLoopsTest, DiskSpaceChecksStopAtTheFirstFailure) {
    Add("C:", 50, 1);
    Add("d:", -1, 0);
    Add("E:", 1, 1);
    EXPECT_EQ(RunDiskSpaceChecks(list_, log_), 0);
    EXPECT_EQ(LogText(),
              "Disk space check [0] OK : C:, 50MB\n"
              "Disk space check [1] failed : d:, -1MB\n");
    EXPECT_EQ(tested_, (std::deque<int>{1, 1, 0}));
}

TEST_F(CheckLoopsTest, DiskSpaceChecksAllPass) {
    Add("C:", 50, 1);
    Add("D:", 0, 1);
    EXPECT_EQ(RunDiskSpaceChecks(list_, log_), 1);
    EXPECT_EQ(LogText(),
              "Disk space check [0] OK : C:, 50MB\n"
              "Disk space check [1] OK : D:, 0MB\n"
              "Disk space check completed successfully\n");
}

// Each disk space line is on disk before the loop goes on, while the log is still open.
TEST_F(CheckLoopsTest, DiskSpaceLinesAreFlushed) {
    Add("C:", 50, 0);
    RunDiskSpaceChecks(list_, log_);
    EXPECT_EQ(ReadAll(path_), "Disk space check [0] failed : C:, 50MB\n");
}

int g_freeCalls = 0;
int BigDrive(const char*, std::uint64_t* freeBytes) {
    ++g_freeCalls;
    *freeBytes = std::uint64_t(1) << 40;
    return 1;
}

// The loops run whatever checks a list holds: a drive entry under CheckPath is "found", a
// path entry under FreeSpace is "OK" when the path exists.
TEST_F(CheckLoopsTest, EachEntryIsTestedByItsOwnKind) {
    ThePlatform().getDiskFreeBytes = BigDrive;
    std::string existing = std::string(::testing::TempDir());
    CheckList paths;
    ParseCheckList("/no/such/file;3,\\DRIVE_C:;5000", paths, TestCheckFolders());
    EXPECT_EQ(RunPathChecks(paths, log_), 1);
    CheckList space;
    ParseCheckList(existing + ",\\drive_c:", space, TestCheckFolders());
    EXPECT_EQ(RunDiskSpaceChecks(space, log_), 1);
    EXPECT_EQ(LogText(),
              "Check path [0] failed test : /no/such/file (3)\n"
              "Check path [1] found : C: (5000). Package already installed\n"
              "Disk space check [0] OK : " + existing + ", -1MB\n"
              "Disk space check [1] OK : c:, -1MB\n"
              "Disk space check completed successfully\n");
    EXPECT_EQ(g_freeCalls, 2);
}

}  // namespace
