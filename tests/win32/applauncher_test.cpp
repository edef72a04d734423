// AppLauncher and WinDelay on real processes: the exit code, an exit code of 259, a failed
// start, and a destroyed launcher that leaves its child running.
#include "launch/applauncher.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "launch/windelay.h"
#include "tests/win32/launchtestsupport.h"

namespace {

// Polls until the child has ended; the deadline only keeps a broken launcher from hanging.
int PollUntilEnded(AppLauncher& launcher, unsigned long* code) {
    for (int i = 0; i < 600; ++i)
        if (launcher.Poll(code)) return 1;
    return 0;
}

TEST(AppLauncher, PollBeforeLaunchAnswersZero) {
    AppLauncher launcher(ChildCommand(0, 0));
    unsigned long code = 12345;
    EXPECT_EQ(launcher.Poll(&code), 0);
    EXPECT_EQ(code, 12345u);
}

TEST(AppLauncher, DeliversTheChildsExitCode) {
    for (unsigned long exitCode : {0ul, 1ul, 7ul, 259ul}) {
        AppLauncher launcher(ChildCommand(300, exitCode));
        int status = 99;
        ASSERT_EQ(launcher.Launch(SW_HIDE, &status), 1) << exitCode;
        EXPECT_EQ(status, -1);
        EXPECT_EQ(launcher.IsRunning(), 1);
        unsigned long code = 0;
        // 259 is STILL_ACTIVE: the signalled handle still tells that the child has ended.
        ASSERT_EQ(PollUntilEnded(launcher, &code), 1) << exitCode;
        EXPECT_EQ(code, exitCode);
        EXPECT_EQ(launcher.IsRunning(), 0);
        code = 0;
        EXPECT_EQ(launcher.Poll(&code), 1);  // once ended, at once and with the same code
        EXPECT_EQ(code, exitCode);
    }
}

TEST(AppLauncher, AMissingProgramFailsWithTheSystemError) {
    AppLauncher launcher("C:\\no\\such\\folder\\nosuch.exe /q");
    int status = 0;
    EXPECT_EQ(launcher.Launch(SW_SHOWNORMAL, &status), 0);
    EXPECT_TRUE(status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) << status;
    EXPECT_EQ(launcher.IsRunning(), 0);
    EXPECT_EQ(launcher.Launch(SW_SHOWNORMAL, nullptr), 0);  // no status asked for: no crash
}

TEST(AppLauncher, DestroyingTheLauncherLeavesTheChildRunning) {
    // The child runs until the test releases it, so it is running whatever the machine's speed.
    const std::string release = FreshTempPath("applauncher_release.mark");
    DWORD processId = 0;
    {
        AppLauncher launcher(ChildCommandUntil(release, 42));
        ASSERT_EQ(launcher.Launch(SW_HIDE, nullptr), 1);
        processId = launcher.ProcessId();
        EXPECT_EQ(launcher.Poll(nullptr), 0);  // not released yet
    }
    HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(WaitForSingleObject(child, 0), DWORD(WAIT_TIMEOUT));  // not terminated
    if (std::FILE* out = std::fopen(release.c_str(), "wb")) std::fclose(out);
    ASSERT_EQ(WaitForSingleObject(child, 30000), DWORD(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(child, &code));
    EXPECT_EQ(code, 42u);  // it ran to its own end
    CloseHandle(child);
    DeleteFileA(release.c_str());
}

TEST(WinDelay, PausesForTheLengthAsked) {
    WinDelay none;
    EXPECT_EQ(none.Length(), 0u);
    // The performance counter, not GetTickCount: Wine updates the tick count from a timer,
    // which lags by tens of milliseconds on a busy machine.
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    WinDelay pause(200);
    QueryPerformanceCounter(&after);
    const LONGLONG waited = (after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart;
    EXPECT_GE(waited, 180);  // Sleep may end up to a timer tick (about 16 ms) early on Windows
    EXPECT_EQ(pause.Length(), 200u);
    EXPECT_EQ(pause.Wait(0), 1);
    EXPECT_EQ(pause.Length(), 0u);
}

}  // namespace
