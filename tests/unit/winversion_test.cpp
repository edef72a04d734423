// The family tests, the version word and the privilege test against injected answers of the
// version query and the service control manager.
#include "host/winversion.h"

#include <gtest/gtest.h>

#include "host/ntprivutils.h"
#include "host/platform.h"

namespace {

int g_versionExResult = 1;
unsigned long g_platformId = 2;
unsigned long g_versionWord = 0;
int g_managerAnswer = 1;
int g_managerAsked = 0;

int FakeVersionEx(unsigned long* platformId) {
    *platformId = g_platformId;
    return g_versionExResult;
}
unsigned long FakeVersion() { return g_versionWord; }
int FakeManager() {
    ++g_managerAsked;
    return g_managerAnswer;
}

class VersionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThePlatform().getVersionEx = FakeVersionEx;
        ThePlatform().getVersion = FakeVersion;
        ThePlatform().openServiceManagerFullAccess = FakeManager;
        g_managerAsked = 0;
        g_managerAnswer = 1;
    }
    void TearDown() override { ResetPlatform(); }
    void Answer(int result, unsigned long platformId, unsigned long versionWord) {
        g_versionExResult = result;
        g_platformId = platformId;
        g_versionWord = versionWord;
    }
};

TEST_F(VersionTest, FamilyTestsForEachSystem) {
    // GetVersion words as the systems report them: major in the low byte, minor in the next,
    // the build (and on the 95 family the top bit) above.
    struct Case { const char* name; int result; unsigned long platform; unsigned long word;
                  int is9x, isNT, is98, major, minor; } cases[] = {
        {"Windows 95 4.0", 1, 1, 0xC3B60004, 1, 0, 0, 4, 0},
        {"Windows 98 4.10", 1, 1, 0xC0000A04, 1, 0, 1, 4, 10},
        {"Windows Me 4.90", 1, 1, 0xC0005A04, 1, 0, 1, 4, 90},
        {"Windows NT 4.0", 1, 2, 0x05650004, 0, 1, 0, 4, 0},
        {"Windows XP 5.1", 1, 2, 0x0A280105, 0, 1, 0, 5, 1},
        {"Win32s platform 0", 1, 0, 0x80000A03, 0, 0, 0, 3, 10},
        {"version query fails on a 98 box", 0, 1, 0xC0000A04, 0, 0, 0, 4, 10},
        {"version query fails on NT", 0, 2, 0x0A280105, 0, 0, 0, 5, 1},
    };
    for (const Case& c : cases) {
        Answer(c.result, c.platform, c.word);
        EXPECT_EQ(IsWindows9x(), c.is9x) << c.name;
        EXPECT_EQ(IsWindowsNT(), c.isNT) << c.name;
        EXPECT_EQ(IsWindows98(), c.is98) << c.name;
        int major = -1, minor = -1;
        GetWindowsVersion(major, minor);
        EXPECT_EQ(major, c.major) << c.name;
        EXPECT_EQ(minor, c.minor) << c.name;
    }
}

TEST_F(VersionTest, OnlyVersionFourWithAMinorAboveZeroCountsAs98) {
    // A 95-family answer with another major version is no Windows 98.
    Answer(1, 1, 0xC0000A05);
    EXPECT_EQ(IsWindows98(), 0);
    Answer(1, 1, 0xC0000103);
    EXPECT_EQ(IsWindows98(), 0);
}

TEST_F(VersionTest, PrivilegeOffNTIsGrantedWithoutAsking) {
    g_managerAnswer = 0;
    for (unsigned long platform : {0ul, 1ul}) {
        Answer(1, platform, 0xC0000A04);
        EXPECT_EQ(IsPrivilegedUser(), 1) << platform;
    }
    Answer(0, 2, 0x0A280105);  // a failed query is not NT either
    EXPECT_EQ(IsPrivilegedUser(), 1);
    EXPECT_EQ(g_managerAsked, 0);
}

TEST_F(VersionTest, PrivilegeOnNTIsTheServiceManagersAnswer) {
    Answer(1, 2, 0x0A280105);
    g_managerAnswer = 1;
    EXPECT_EQ(IsPrivilegedUser(), 1);
    g_managerAnswer = 0;  // access refused, or the service functions are missing
    EXPECT_EQ(IsPrivilegedUser(), 0);
    EXPECT_EQ(g_managerAsked, 2);
}

}  // namespace
