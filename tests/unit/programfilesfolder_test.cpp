// GetProgramFilesFolder on made-up shell answers: the method order, COM around the
// lookup, the environment fallback, the default, the one-backslash trim, the cache and a
// folder that is given.
#include "launch/programfilesfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One scripted answer of a shell method: with ok nonzero the fake hands out folder, and with ok 0
// it leaves the caller's string as it was.
struct Answer {
    int ok;
    const char* folder;
};

Answer g_shell, g_shfolder;
const char* g_env;  // null: "ProgramFiles" is not set
// Each fake appends its own name and a blank, so a test can check the whole call order, COM start
// and end included, as one string.
std::string g_calls;

int FakeComInitialize() {
    g_calls += "init ";
    return 1;
}
void FakeComUninitialize() { g_calls += "uninit "; }
int FakeShell(std::string& folder) {
    g_calls += "shell ";
    if (g_shell.ok) folder = g_shell.folder;
    return g_shell.ok;
}
int FakeShFolder(std::string& folder) {
    g_calls += "shfolder ";
    if (g_shfolder.ok) folder = g_shfolder.folder;
    return g_shfolder.ok;
}
const char* FakeGetenv(const char* name) {
    g_calls += std::string("getenv(") + name + ") ";
    return g_env;
}

class ProgramFilesTest : public ::testing::Test {
protected:
    // This runs before every test, and once more by hand inside one test, to set every method to
    // failing, leave the variable unset and start an empty cache; the cache points at sources_,
    // which the fixture owns for the whole test.
    void SetUp() override {
        g_shell = {0, ""};
        g_shfolder = {0, ""};
        g_env = nullptr;
        g_calls.clear();
        sources_.comInitialize = FakeComInitialize;
        sources_.comUninitialize = FakeComUninitialize;
        sources_.shellSpecialFolder = FakeShell;
        sources_.shFolderPath = FakeShFolder;
        sources_.getEnvironment = FakeGetenv;
        cache_ = ProgramFilesCache();  // a new run: nothing found yet
        cache_.sources = &sources_;
    }

    std::string Folder() {
        // The sentinel would show through if GetProgramFilesFolder left out untouched; every test
        // expects some other value.
        std::string out = "sentinel";
        GetProgramFilesFolder(cache_, out);
        return out;
    }

    ProgramFilesSources sources_;
    ProgramFilesCache cache_;
};

TEST_F(ProgramFilesTest, TheShellAnswersFirst) {
    g_shell = {1, "C:\\Program Files"};
    g_shfolder = {1, "E:\\Other"};
    g_env = "D:\\Apps";
    EXPECT_EQ(Folder(), "C:\\Program Files");
    EXPECT_EQ(g_calls, "init shell uninit ");
}

// The shell fails as SetUp leaves it, so shfolder answers; getenv is absent from the call string
// even though the variable is set.
TEST_F(ProgramFilesTest, ShfolderWhenTheShellGivesNone) {
    g_shfolder = {1, "E:\\Programs\\"};
    g_env = "D:\\Apps";
    EXPECT_EQ(Folder(), "E:\\Programs");
    EXPECT_EQ(g_calls, "init shell shfolder uninit ");
}

TEST_F(ProgramFilesTest, OneTrailingBackslashIsRemoved) {
    g_shell = {1, "C:\\Program Files\\\\"};
    // Only one of the two trailing backslashes goes; a drive root such as "C:\" loses its
    // backslash too and becomes "C:".
    EXPECT_EQ(Folder(), "C:\\Program Files\\");
    SetUp();  // a fresh run: nothing cached
    g_shell = {1, "C:\\"};
    EXPECT_EQ(Folder(), "C:");
}

// A successful answer ends the search even when it is empty: the set variable is never read.
TEST_F(ProgramFilesTest, AShellAnswerThatIsEmptyStillCounts) {
    g_shell = {1, ""};
    g_env = "D:\\Apps";
    EXPECT_EQ(Folder(), "");
    EXPECT_EQ(g_calls, "init shell uninit ");
}

TEST_F(ProgramFilesTest, EnvironmentWhenNeitherShellMethodWorks) {
    g_env = "D:\\Apps\\";
    EXPECT_EQ(Folder(), "D:\\Apps");
    EXPECT_EQ(g_calls, "init shell shfolder getenv(ProgramFiles) uninit ");
}

// A variable that is set but empty is returned as it is, while an unset one (null) falls back to
// the default.
TEST_F(ProgramFilesTest, AnEmptyEnvironmentValueGivesAnEmptyFolder) {
    g_env = "";
    EXPECT_EQ(Folder(), "");
}

TEST_F(ProgramFilesTest, DefaultWhenTheVariableIsNotSet) {
    EXPECT_EQ(Folder(), "C:\\Program Files");
}

TEST_F(ProgramFilesTest, TheCacheIgnoresLaterChanges) {
    g_env = "D:\\Apps";
    EXPECT_EQ(Folder(), "D:\\Apps");
    g_env = "E:\\Elsewhere";
    g_shell = {1, "C:\\Program Files"};
    g_calls.clear();
    EXPECT_EQ(Folder(), "D:\\Apps");
    EXPECT_EQ(g_calls, "");  // the system is not asked again, COM is not touched
}

// The default is stored like a found folder, so a variable set afterwards is not read.
TEST_F(ProgramFilesTest, TheDefaultIsCachedLikeAnyOtherAnswer) {
    EXPECT_EQ(Folder(), "C:\\Program Files");
    g_env = "D:\\Apps";
    EXPECT_EQ(Folder(), "C:\\Program Files");
}

TEST_F(ProgramFilesTest, AGivenFolderIsNeverLookedUp) {
    g_shell = {1, "C:\\Program Files"};
    cache_ = GivenProgramFilesFolder("D:\\Given\\\\");
    EXPECT_EQ(Folder(), "D:\\Given\\");  // one backslash goes, as from any source
    EXPECT_EQ(g_calls, "");
    // An empty given folder stays empty rather than being replaced by the default.
    cache_ = GivenProgramFilesFolder("");
    EXPECT_EQ(Folder(), "");
    EXPECT_EQ(g_calls, "");
}

TEST_F(ProgramFilesTest, ComIsLeftAloneWhenItCouldNotStart) {
    // When COM start reports 0, the lookups still run but uninit is not called, which is why the
    // call string ends with getenv.
    sources_.comInitialize = [] {
        g_calls += "init-failed ";
        return 0;
    };
    g_env = "D:\\Apps";
    EXPECT_EQ(Folder(), "D:\\Apps");
    EXPECT_EQ(g_calls, "init-failed shell shfolder getenv(ProgramFiles) ");
}

// In the native build both shell methods fail and leave the string unchanged, so the result comes
// from the process environment; setenv and unsetenv change that environment, and the variable is
// removed before the default is checked.
TEST(ProgramFilesNative, TheNativeBuildHasNoShellAndReadsTheRealEnvironment) {
    std::string shell = "unchanged";
    EXPECT_EQ(PlatformProgramFilesSources().shellSpecialFolder(shell), 0);
    EXPECT_EQ(PlatformProgramFilesSources().shFolderPath(shell), 0);
    EXPECT_EQ(shell, "unchanged");
    setenv("ProgramFiles", "F:\\Native\\", 1);
    EXPECT_EQ(ResolveProgramFilesFolder(PlatformProgramFilesSources()), "F:\\Native");
    unsetenv("ProgramFiles");
    EXPECT_EQ(ResolveProgramFilesFolder(PlatformProgramFilesSources()), "C:\\Program Files");
}

}  // namespace
