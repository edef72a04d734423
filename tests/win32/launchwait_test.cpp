// LaunchAndWait with real children: the lines of a launch and its results (the child's exit
// code, a failed start's error, a refused allocation, the stop flag raised before the launch,
// a command too long), and the main thread's messages.
#include "launch/launchwait.h"

#include <gtest/gtest.h>

#include "host/platform.h"
#include "launch/runresult.h"
#include "launch/sharedstate.h"
#include "tests/unit/runloglines.h"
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

TEST_F(LaunchWaitTest, WaitsForTheChildAndLogsItsExitCode) {
    const std::string mark = FreshTempPath("launchwait_ended.mark");
    const std::string command = ChildCommand(400, 1, mark);
    unsigned long result = 12345;
    EXPECT_EQ(LaunchAndWait(command.c_str(), SW_HIDE, log_.Log(), &result), 1);
    EXPECT_TRUE(FileExists(mark));  // the child had ended
    EXPECT_EQ(log_.Text(), Logged("LAUNCHING", {command}) + Logged("WAITING") +
                               Logged("COMMAND_EXIT_CODE", {FormatExitCode(1)}));
    EXPECT_EQ(result, 1u);
    DeleteFileA(mark.c_str());
}

TEST_F(LaunchWaitTest, EveryExitCodeIsPassedOnWhole) {
    for (unsigned long code : {0ul, 3010ul, 0xC0000005ul}) {
        log_.Clear();
        const std::string command = ChildCommand(0, code);
        unsigned long result = 12345;
        EXPECT_EQ(LaunchAndWait(command.c_str(), SW_HIDE, log_.Log(), &result), 1);
        EXPECT_EQ(result, code);
        EXPECT_NE(log_.Text().find(Logged("COMMAND_EXIT_CODE", {FormatExitCode(code)})),
                  std::string::npos)
            << log_.Text();
    }
}

TEST_F(LaunchWaitTest, AFailedStartIsLoggedWithItsStatus) {
    unsigned long result = 12345;
    EXPECT_EQ(LaunchAndWait("C:\\no\\such\\folder\\nosuch.exe", SW_HIDE, log_.Log(), &result),
              0);
    // The system's own error code (3 on Windows, 2 under Wine), as the log shows it.
    EXPECT_TRUE(result == 2 || result == 3) << result;
    std::string text = log_.Text();
    EXPECT_EQ(text, Logged("LAUNCHING", {"C:\\no\\such\\folder\\nosuch.exe"}) +
                        Logged("LAUNCH_FAILED", {std::to_string(result)}));
}

TEST_F(LaunchWaitTest, ACommandPastTheLimitAnswersItsResult) {
    // Two references of 20,000 characters each expand past the limit.
    SetEnvironmentVariableA("LAUNCHWAIT_LONG", std::string(20000, 'a').c_str());
    unsigned long result = 12345;
    EXPECT_EQ(LaunchAndWait("C:\\nosuch.exe %LAUNCHWAIT_LONG% %LAUNCHWAIT_LONG%", SW_HIDE,
                            log_.Log(), &result),
              0);
    SetEnvironmentVariableA("LAUNCHWAIT_LONG", nullptr);
    EXPECT_EQ(result, kResultCommandTooLong);
    // The one line of a command too long, whatever size it names.
    const std::string shape = Logged("LAUNCH_TOO_LONG", {"#"});
    const std::string text = log_.Text();
    const std::size_t hole = shape.find('#');
    EXPECT_TRUE(text.size() > shape.size() && text.compare(0, hole, shape, 0, hole) == 0 &&
                text.compare(text.size() - (shape.size() - hole - 1), std::string::npos, shape,
                             hole + 1, std::string::npos) == 0)
        << text;
}

int RefuseAllocation() { return 1; }

TEST_F(LaunchWaitTest, ARefusedAllocationLaunchesNothing) {
    ThePlatform().allocationFails = RefuseAllocation;
    unsigned long result = 12345;
    EXPECT_EQ(LaunchAndWait(ChildCommand(0, 0).c_str(), SW_HIDE, log_.Log(), &result), 0);
    EXPECT_EQ(log_.Text(), Logged("LAUNCH_NO_MEMORY"));
    EXPECT_EQ(result, kResultNoMemory);
}

TEST_F(LaunchWaitTest, ARaisedStopFlagGivesUpAfterOneLineAndLeavesTheChild) {
    g_shared.stopFlag.store(1);
    const std::string mark = FreshTempPath("launchwait_left.mark");
    const std::string command = ChildCommand(3000, 0, mark);
    unsigned long result = 12345;
    EXPECT_EQ(LaunchAndWait(command.c_str(), SW_HIDE, log_.Log(), &result), 1);
    EXPECT_FALSE(FileExists(mark));  // given up while the child still ran
    EXPECT_EQ(log_.Text(), Logged("LAUNCHING", {command}) + Logged("WAITING"));  // no code
    EXPECT_EQ(result, kResultShutdown);
    // The child was not ended with the wait: it runs to its own end and leaves its mark.
    for (int i = 0; i < 300 && !FileExists(mark); ++i) Sleep(100);
    EXPECT_TRUE(FileExists(mark));
    DeleteFileA(mark.c_str());
}

TEST_F(LaunchWaitTest, TheMainThreadsMessagesAreServedDuringTheWait) {
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 5, 0, 0);
    const std::string command = ChildCommand(800, 0);
    EXPECT_EQ(LaunchAndWait(command.c_str(), SW_HIDE, log_.Log()), 1);
    EXPECT_EQ(log_.Text(), Logged("LAUNCHING", {command}) + Logged("WAITING") +
                               Logged("WAIT_MESSAGE", {"1029"}) +
                               Logged("COMMAND_EXIT_CODE", {FormatExitCode(0)}));
    MSG left;
    EXPECT_FALSE(PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
