// The five operating-system categories, each from injected answers of the version query and
// the service control manager.
#include "launch/oscategory.h"

#include <gtest/gtest.h>

#include "host/platform.h"

namespace {

// The fake hooks below read these four globals, so each case sets all of them before calling
// OsCategory; they start as a successful query of platform 2 with the service manager answering 1.
int g_versionExResult = 1;
unsigned long g_platformId = 2;
unsigned long g_versionWord = 0;
int g_managerAnswer = 1;

// The platform id is written even when the result is 0, so the failing rows, which still carry
// platform 2 or 1, show that OsCategory checks the result before it looks at the id.
int FakeVersionEx(unsigned long* platformId) {
    *platformId = g_platformId;
    return g_versionExResult;
}
unsigned long FakeVersion() { return g_versionWord; }
int FakeManager() { return g_managerAnswer; }

TEST(OsCategory, EachAnswerNamesItsSection) {
    struct Case { int result; unsigned long platform; unsigned long word; int manager;
                  const char* category; } cases[] = {
        {1, 2, 0x0A280105, 1, "Windows NT - Privileged"},
        {1, 2, 0x0A280105, 0, "Windows NT - Non-Privileged"},
        {1, 2, 0x05650004, 0, "Windows NT - Non-Privileged"},
        {1, 1, 0xC0000A04, 0, "Windows 98"},
        {1, 1, 0xC0005A04, 1, "Windows 98"},  // Windows Me
        {1, 1, 0xC3B60004, 0, "Windows 95"},
        {1, 0, 0x80000A03, 1, "Unrecognized"},  // Win32s
        {0, 2, 0x0A280105, 1, "Unrecognized"},  // the version query fails
        {0, 1, 0xC0000A04, 1, "Unrecognized"},
    };
    // The hooks are set once for the whole table; ResetPlatform at the end restores the real ones,
    // and it is reached even when a row fails because EXPECT_EQ does not leave the test.
    ThePlatform().getVersionEx = FakeVersionEx;
    ThePlatform().getVersion = FakeVersion;
    ThePlatform().openServiceManagerFullAccess = FakeManager;
    for (const Case& c : cases) {
        g_versionExResult = c.result;
        g_platformId = c.platform;
        g_versionWord = c.word;
        g_managerAnswer = c.manager;
        // The version word is printed in hex because several rows share the same result and
        // platform and differ only in that word.
        EXPECT_EQ(OsCategory(), c.category)
            << "result " << c.result << " platform " << c.platform << " word " << std::hex << c.word;
    }
    ResetPlatform();
}

}  // namespace
