// The Windows side of deploying a kit, under Wine: the error mode of an unattended run, and the
// platform seam's answers about the token, the window station and network names in an
// ordinary interactive session.
#include <gtest/gtest.h>

#include "host/platform.h"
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

TEST(DeploySeam, ALocalPathHasNoUniversalName) {
    char buffer[512] = "unchanged";
    EXPECT_EQ(ThePlatform().getUniversalName("C:\\windows\\", buffer, sizeof(buffer)), 0u);
}

}  // namespace
