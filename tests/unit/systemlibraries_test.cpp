// The binding state of the system libraries: each is tried once, and a library that cannot be
// bound is reported once, also when it failed before anyone could be told.
#include "host/systemlibraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/platform.h"

namespace {

std::vector<int> g_attempts;         // the libraries the platform was asked to bind, in order
unsigned g_missing = 0;              // bit per SystemLibrary that cannot be bound
std::vector<std::string> g_reports;  // what the reporter received

int FakeBind(int library) {
    g_attempts.push_back(library);
    return (g_missing >> library) & 1 ? 0 : 1;
}
void Record(const char* name) { g_reports.push_back(name); }

class SystemLibrariesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystemLibrariesForTesting();
        g_attempts.clear();
        g_reports.clear();
        g_missing = 0;
        ThePlatform().bindSystemLibrary = FakeBind;
    }
    void TearDown() override {
        ResetSystemLibrariesForTesting();
        ResetPlatform();
    }
};

TEST_F(SystemLibrariesTest, EachLibraryIsTriedOnceWhateverTheAnswer) {
    g_missing = 1u << kShell32;
    SetSystemLibraryReporter(Record);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(BindSystemLibrary(kUser32), 1);
        EXPECT_EQ(BindSystemLibrary(kShell32), 0);
    }
    EXPECT_EQ(g_attempts, (std::vector<int>{kUser32, kShell32}));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Shell32.dll"}));
}

TEST_F(SystemLibrariesTest, AFailureBeforeTheReporterIsReportedWhenItArrivesAndOnlyThen) {
    g_missing = (1u << kUser32) | (1u << kAdvapi32);
    EXPECT_EQ(BindSystemLibrary(kUser32), 0);  // at the start, before the log is open
    EXPECT_TRUE(g_reports.empty());
    SetSystemLibraryReporter(Record);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"USER32.DLL"}));
    // Asked again later, and another library failing: each reported once.
    EXPECT_EQ(BindSystemLibrary(kUser32), 0);
    EXPECT_EQ(BindSystemLibrary(kAdvapi32), 0);
    EXPECT_EQ(BindSystemLibrary(kAdvapi32), 0);
    SetSystemLibraryReporter(Record);  // a second reporter hears nothing old
    EXPECT_EQ(g_reports, (std::vector<std::string>{"USER32.DLL", "ADVAPI32.DLL"}));
}

TEST_F(SystemLibrariesTest, EveryLibraryHasItsFileNameAndIsReportedByIt) {
    g_missing = ~0u;
    SetSystemLibraryReporter(Record);
    for (int library = 0; library < kSystemLibraryCount; ++library)
        EXPECT_EQ(BindSystemLibrary(SystemLibrary(library)), 0);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"USER32.DLL", "Shell32.dll", "ole32.dll",
                                                   "ADVAPI32.DLL", "shfolder.dll"}));
}

TEST_F(SystemLibrariesTest, BoundLibrariesAreNeverReported) {
    SetSystemLibraryReporter(Record);
    for (int library = 0; library < kSystemLibraryCount; ++library)
        EXPECT_EQ(BindSystemLibrary(SystemLibrary(library)), 1);
    EXPECT_TRUE(g_reports.empty());
}

}  // namespace
