// LaunchAndWait with real children: the lines of a launch, a failed start, a refused
// allocation, the stop flag raised before the launch, and the main thread's messages.
#include "launch/launchwait.h"

#include <gtest/gtest.h>

#include "host/platform.h"
#include "launch/sharedstate.h"
#include "tests/win32/launchtestsupport.h"

namespace {

class LaunchWaitTest : public ::testing::Test {
protected:
    void SetUp() override { g_shared.stopFlag.store(0); }
    void TearDown() override {
        g_shared.stopFlag.store(0);
        ResetPlatform();
    }
    TempLog log_{"launchwait_test.txt"};
};

TEST_F(LaunchWaitTest, WaitsForTheChildAndIgnoresItsExitCode) {
    const std::string mark = FreshTempPath("launchwait_ended.mark");
    const std::string command = ChildCommand(400, 1, mark);
    EXPECT_EQ(LaunchAndWait(command.c_str(), SW_HIDE, log_.Log()), 1);
    EXPECT_TRUE(FileExists(mark));  // the child had ended
    EXPECT_EQ(log_.Text(), "Launching command line : " + command + "\nWaiting...\n");
    DeleteFileA(mark.c_str());
}

TEST_F(LaunchWaitTest, AFailedStartIsLoggedWithItsStatus) {
    EXPECT_EQ(LaunchAndWait("C:\\no\\such\\folder\\nosuch.exe", SW_HIDE, log_.Log()), 0);
    std::string text = log_.Text();
    EXPECT_EQ(text.find("Launching command line : C:\\no\\such\\folder\\nosuch.exe\n"
                        "Application launch failed (status = "),
              0u)
        << text;
    EXPECT_NE(text.find("). Check Kit command line and target executable\n"), std::string::npos);
    EXPECT_EQ(text.find("Waiting..."), std::string::npos);
}

int RefuseAllocation() { return 1; }

TEST_F(LaunchWaitTest, ARefusedAllocationLaunchesNothing) {
    ThePlatform().allocationFails = RefuseAllocation;
    EXPECT_EQ(LaunchAndWait(ChildCommand(0, 0).c_str(), SW_HIDE, log_.Log()), 0);
    EXPECT_EQ(log_.Text(), "Application launch error - Unable to allocate memory\n");
}

TEST_F(LaunchWaitTest, ARaisedStopFlagGivesUpAfterOneLineAndLeavesTheChild) {
    g_shared.stopFlag.store(1);
    const std::string mark = FreshTempPath("launchwait_left.mark");
    const std::string command = ChildCommand(3000, 0, mark);
    EXPECT_EQ(LaunchAndWait(command.c_str(), SW_HIDE, log_.Log()), 1);
    EXPECT_FALSE(FileExists(mark));  // given up while the child still ran
    EXPECT_EQ(log_.Text(), "Launching command line : " + command + "\nWaiting...\n");
    // The child was not ended with the wait: it runs to its own end and leaves its mark.
    for (int i = 0; i < 300 && !FileExists(mark); ++i) Sleep(100);
    EXPECT_TRUE(FileExists(mark));
    DeleteFileA(mark.c_str());
}

TEST_F(LaunchWaitTest, TheMainThreadsMessagesAreServedDuringTheWait) {
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 5, 0, 0);
    const std::string command = ChildCommand(800, 0);
    EXPECT_EQ(LaunchAndWait(command.c_str(), SW_HIDE, log_.Log()), 1);
    EXPECT_EQ(log_.Text(), "Launching command line : " + command + "\nWaiting...\n"
                           "Message (code 1029) received in launch wait\n");
    MSG left;
    EXPECT_FALSE(PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
