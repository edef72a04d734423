/*
 * Tests RunPathChecks and RunDiskSpaceChecks against a RunLog written to a temporary file,
 * comparing the returned result, the exact logged lines built with Logged, and which checks were
 * tested. The fixture opens a fresh log for each test and fills a CheckList with FixedCheck
 * entries that return a preset answer and count their calls in a deque. Path checks stop at the
 * first entry found and log PACKAGE_NOT_INSTALLED when none is found. Disk space checks stop at
 * the first failure and log DISK_SPACE_COMPLETED only when every entry passes.
 */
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
#include "runloglines.h"

namespace {

// Binary mode keeps the bytes as written, so line ends in the log are compared exactly.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A check with a fixed answer that records whether it was tested.
struct FixedCheck : DistCheck {
    // Test bumps the shared counter and returns answer, where 1 acts as found or OK and 0 as
    // failed. The text and number reach the log as the second and third fields, after the entry's
    // index.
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
    // Any leftover file is removed before opening, so the log starts empty; the ASSERT stops the
    // test if the log can't be opened.
    void SetUp() override {
        path_ = UniqueTempPath("checkloops");
        std::remove(path_.c_str());
        ASSERT_TRUE(log_.Open(path_.c_str()));
    }
    // ResetPlatform undoes hooks a test installed, such as getDiskFreeBytes below.
    void TearDown() override {
        log_.Close();
        std::remove(path_.c_str());
        ResetPlatform();
    }
    // Counters are pushed in list order, so tested_[i] counts the calls of the i-th check.
    void Add(const char* text, int number, int answer) {
        tested_.push_back(0);
        list_.Append(std::make_unique<FixedCheck>(text, number, answer, &tested_.back()));
    }
    // The log is closed first so that every line is in the file before it is read; call this once,
    // at the end of a test.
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
    // a.exe answers 0 and is logged as failed at index 0. b.exe answers 1, so the loop returns 1,
    // and c.exe is never tested, as the counts {1, 1, 0} show.
    EXPECT_EQ(RunPathChecks(list_, log_), 1);
    EXPECT_EQ(LogText(),
              Logged("CHECK_PATH_FAILED", {"0", "C:\\a.exe", "-1"})
              + Logged("CHECK_PATH_FOUND", {"1", "C:\\b.exe", "512"}));
    EXPECT_EQ(tested_, (std::deque<int>{1, 1, 0}));
}

TEST_F(CheckLoopsTest, PathChecksNoneFound) {
    Add("C:\\a.exe", -1, 0);
    Add("tool.ini ", -7, 0);
    // The negative number and the trailing space of "tool.ini " reach the log unchanged.
    EXPECT_EQ(RunPathChecks(list_, log_), 0);
    EXPECT_EQ(LogText(),
              Logged("CHECK_PATH_FAILED", {"0", "C:\\a.exe", "-1"})
              + Logged("CHECK_PATH_FAILED", {"1", "tool.ini ", "-7"})
              + Logged("PACKAGE_NOT_INSTALLED"));
}

TEST_F(CheckLoopsTest, EmptyLists) {
    // An empty list gives opposite results: path checks return 0 and log only
    // PACKAGE_NOT_INSTALLED, while disk checks return 1 and log only DISK_SPACE_COMPLETED.
    EXPECT_EQ(RunPathChecks(list_, log_), 0);
    EXPECT_EQ(RunDiskSpaceChecks(list_, log_), 1);
    EXPECT_EQ(LogText(),
              Logged("PACKAGE_NOT_INSTALLED")
              + Logged("DISK_SPACE_COMPLETED"));
}

TEST_F(CheckLoopsTest, DiskSpaceChecksStopAtTheFirstFailure) {
    Add("C:", 50, 1);
    Add("d:", -1, 0);
    Add("E:", 1, 1);
    // The failure at index 1 returns 0 with no completion line, and E: is never tested.
    EXPECT_EQ(RunDiskSpaceChecks(list_, log_), 0);
    EXPECT_EQ(LogText(),
              Logged("DISK_SPACE_OK", {"0", "C:", "50"})
              + Logged("DISK_SPACE_FAILED", {"1", "d:", "-1"}));
    EXPECT_EQ(tested_, (std::deque<int>{1, 1, 0}));
}

TEST_F(CheckLoopsTest, DiskSpaceChecksAllPass) {
    Add("C:", 50, 1);
    Add("D:", 0, 1);
    EXPECT_EQ(RunDiskSpaceChecks(list_, log_), 1);
    EXPECT_EQ(LogText(),
              Logged("DISK_SPACE_OK", {"0", "C:", "50"})
              + Logged("DISK_SPACE_OK", {"1", "D:", "0"})
              + Logged("DISK_SPACE_COMPLETED"));
}

// Each disk space line is on disk before the loop goes on, while the log is still open.
TEST_F(CheckLoopsTest, DiskSpaceLinesAreFlushed) {
    Add("C:", 50, 0);
    RunDiskSpaceChecks(list_, log_);
    // The file is read while the log is still open, which shows the line was flushed.
    EXPECT_EQ(ReadAll(path_), Logged("DISK_SPACE_FAILED", {"0", "C:", "50"}));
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
    // The two drive entries, one in each list, account for the two free-space calls checked at the
    // end. An entry without a number is logged with -1.
    ParseCheckList("/no/such/file;3,\\DRIVE_C:;5000", paths, TestCheckFolders());
    EXPECT_EQ(RunPathChecks(paths, log_), 1);
    CheckList space;
    ParseCheckList(existing + ",\\drive_c:", space, TestCheckFolders());
    EXPECT_EQ(RunDiskSpaceChecks(space, log_), 1);
    EXPECT_EQ(LogText(),
              Logged("CHECK_PATH_FAILED", {"0", "/no/such/file", "3"})
              + Logged("CHECK_PATH_FOUND", {"1", "C:", "5000"})
              + Logged("DISK_SPACE_OK", {"0", existing, "-1"})
              + Logged("DISK_SPACE_OK", {"1", "c:", "-1"})
              + Logged("DISK_SPACE_COMPLETED"));
    EXPECT_EQ(g_freeCalls, 2);
}

}  // namespace
