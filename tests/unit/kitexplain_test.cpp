// kitcheck's explanation of deploying a kit: whether administrators under UAC are asked for
// administrator rights, and the /Q exit code of each outcome a category can end with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/platform.h"
#include "kitcheck/explain.h"
#include "kitcheck/kitmodel.h"
#include "kitfixture.h"

namespace {

// Fixture whose Explain helper turns a SETUP.INI text into an explanation through the same folder_
// and kit_ each time, so one test can try many INI texts in a loop; ResetPlatform runs after every
// test, also after a failed one.
class KitExplainTest : public ::testing::Test {
protected:
    void TearDown() override { ResetPlatform(); }

    // Writes the text as SETUP.INI, loads the folder as a kit into kit_ and returns ExplainKit's
    // view of it; a later call overwrites SETUP.INI before loading again.
    KitExplanation Explain(const std::string& ini) {
        folder_.Write("SETUP.INI", ini);
        KitOptions options;
        options.path = folder_.Folder();
        std::string error;
        // EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
        // returning void; a load failure is recorded with its error text, and the explanation of
        // whatever kit_ then holds is still returned.
        EXPECT_TRUE(LoadKit(options, kit_, error)) << error;
        return ExplainKit(kit_);
    }

    TempKit folder_;
    Kit kit_;
};

// A kit where only the Privileged section launches a program, guarded by a CheckPath, while
// Non-Privileged only shows a message; cases prepend a [Control] section to it.
const char kInstalls[] =
    "[Windows NT - Privileged]\nCommand=C:\\Tools\\setup.exe\nCheckPath=C:\\Tools\\done.txt\n"
    "[Windows NT - Non-Privileged]\nMessageText=Ask an administrator\n";

TEST_F(KitExplainTest, AdministratorsUnderUacArePromptedOnlyWhereThePrivilegedSectionLaunches) {
    // Each case gives the flag uacPrompted must have and a text the uac explanation must contain;
    // "Elevate=Always" is expected to read as false, so it behaves like Elevate=No.
    struct Case { const char* name; std::string ini; bool prompted; const char* says; } cases[] = {
        {"installs", kInstalls, true,
         "prompted for administrator rights unless a CheckPath check of Windows NT - Privileged "
         "finds the package"},
        {"Elevate=No", std::string("[Control]\nElevate=No\n") + kInstalls, false,
         "not prompted: an administrator under UAC (a limited token) takes Windows NT - "
         "Non-Privileged"},
        {"Elevate=Always reads false", std::string("[Control]\nElevate=Always\n") + kInstalls,
         false, "not prompted"},
        {"no Privileged Command", "[Windows NT - Non-Privileged]\nCommand=C:\\a.exe\n", false,
         "(Windows NT - Privileged launches nothing)"},
    };
    for (const Case& c : cases) {
        const KitExplanation explanation = Explain(c.ini);
        EXPECT_EQ(explanation.uacPrompted, c.prompted) << c.name;
        // A substring check, so the explanation may say more than the case quotes; on failure the
        // whole uac text is printed.
        EXPECT_NE(explanation.uac.find(c.says), std::string::npos) << c.name << ": "
                                                                   << explanation.uac;
    }
}

// Windows 98 launches a Command alone, Privileged adds CheckPath and FreeSpace checks before its
// Command, and Non-Privileged only shows a message.
TEST_F(KitExplainTest, EachOutcomeOfACategoryHasItsQuietExitCode) {
    const KitExplanation explanation = Explain(
        "[Windows NT - Privileged]\nCommand=C:\\Tools\\setup.exe\nCheckPath=C:\\done.txt\n"
        "FreeSpace=\\DRIVE_C:;10\n"
        "[Windows NT - Non-Privileged]\nMessageText=Ask an administrator\n"
        "[Windows 98]\nCommand=C:\\a.exe\n");
    // Flattens a category's quiet exits into (outcome, code) pairs in their order, so EXPECT_EQ
    // below compares whole ordered lists.
    auto codes = [](const CategoryExplanation& category) {
        std::vector<std::pair<std::string, long>> out;
        for (const QuietExit& exit : category.quietExits) out.emplace_back(exit.outcome, exit.code);
        return out;
    };
    // The outcomes of any category that launches a program, in the order the explanation lists
    // them.
    const std::vector<std::pair<std::string, long>> launched = {
        {"program ran to its end", kOwnExitCode},
        {"program could not be started", kStartError},
        {"Windows shut down during the wait", 1115}};
    // Privileged lists its two check outcomes first, then the launch outcomes appended behind
    // them; swapping the order would fail the ordered comparison.
    std::vector<std::pair<std::string, long>> privileged = {{"already installed", 0},
                                                            {"not enough disk space", 112}};
    privileged.insert(privileged.end(), launched.begin(), launched.end());
    // ASSERT so the indexing below stays in range; the fifth category is counted but its exits are
    // not compared.
    ASSERT_EQ(explanation.categories.size(), 5u);
    EXPECT_EQ(codes(explanation.categories[0]),  // Windows 95: no section
              (std::vector<std::pair<std::string, long>>{{"nothing to launch", 50}}));
    EXPECT_EQ(codes(explanation.categories[1]), launched);  // Windows 98: a Command alone
    EXPECT_EQ(codes(explanation.categories[2]), privileged);
    EXPECT_EQ(codes(explanation.categories[3]),  // a message box alone
              (std::vector<std::pair<std::string, long>>{{"nothing to launch", 50}}));
}

}  // namespace
