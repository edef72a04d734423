// The Windows side of deploying a kit, under Wine: the error mode of an unattended run, and the
// platform seam's answers about the token, the window station and network names in an
// ordinary interactive session (where Wine can give only one answer, the test says so).
#include <gtest/gtest.h>

#include "host/platform.h"
#include "host/systemfunctions_win32.h"
#include "host/windows_include.h"
#include "launch/commandline.h"

namespace {

const UINT kQuietModes = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

UINT CurrentErrorMode() {
    const UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}

TEST(UnattendedErrorMode, OnlyQuietTurnsTheSystemBoxesOffAndKeepsTheRestOfTheMode) {
    const UINT saved = CurrentErrorMode();
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    EXPECT_EQ(ApplyUnattendedErrorMode("/D"), 0);
    EXPECT_EQ(CurrentErrorMode(), UINT(SEM_NOGPFAULTERRORBOX));
    EXPECT_EQ(ApplyUnattendedErrorMode("/d /quiet"), 1);
    EXPECT_EQ(CurrentErrorMode(), UINT(SEM_NOGPFAULTERRORBOX | kQuietModes));
    SetErrorMode(saved);
}

TEST(DeploySeam, AnOrdinarySessionIsVisibleAndNotLimited) {
    ResetPlatform();
    // Wine's ordinary token is an elevated administrator's: it has an elevation type (the
    // query works, Vista and later) and it is not the limited one.
    const int type = ThePlatform().tokenElevationType();
    EXPECT_TRUE(type == 1 || type == 2) << type;
    EXPECT_EQ(ThePlatform().windowStationVisible(), 1);
}

// A path on no network drive has no UNC name. That is the one answer Wine can give: its mpr
// knows no network provider and refuses every path with ERROR_NOT_CONNECTED, so no drive of a
// prefix has a UNC name. The UNC name of a kit on a mapped drive, by which an elevated restart
// runs it, is for the field test's network drive scenario to show on Windows. What this test
// holds: the seam asks mpr, bound by its full path, and passes its refusal on as no name.
TEST(DeploySeam, ALocalPathHasNoUniversalName) {
    ASSERT_NE(Mpr(), nullptr);
    char answer[1024];
    DWORD size = sizeof(answer);
    EXPECT_EQ(Mpr()->WNetGetUniversalNameA("C:\\windows\\", UNIVERSAL_NAME_INFO_LEVEL, answer, &size),
              DWORD(ERROR_NOT_CONNECTED));
    char buffer[512] = "unchanged";
    EXPECT_EQ(ThePlatform().getUniversalName("C:\\windows\\", buffer, sizeof(buffer)), 0u);
}

}  // namespace
