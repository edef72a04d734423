// The field test's reading of a run log: lines expected in order with others between them, the
// line that is missing or came too early named, and the excerpt taken where the log differs.
#include "fieldtest/logexpect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fieldtest/checks.h"

namespace {

// A run log with CRLF line ends that opens with an empty line and has an empty line after "Main
// exit"; its "Operating system" line is what OPERATING_SYSTEM gives for "Windows NT - Privileged",
// so the tests below can find it by its catalogue line.
const std::string kLog =
    "\r\n**********************\r\nCommand line : /D\r\nOperating system : Windows NT - Privileged. "
    "Checking for target command\r\nStarting main window message loop...\r\nPackage is not already "
    "installed\r\nLaunching command line : a.exe\r\nMain exit\r\n\r\nUnregistering class\r\n";

// A line end at the very end makes no empty last line, but an empty line between two ends stays,
// so "a\r\n\r\n" gives "a" and ""; empty text gives no lines at all.
TEST(FieldLogExpect, LinesEndAtCrLfOrLf) {
    EXPECT_EQ(LogLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(LogLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(LogLines("").empty());
}

TEST(FieldLogExpect, LinesFromTheCatalogueWithTheirValues) {
    EXPECT_EQ(Line("OPERATING_SYSTEM", {"Windows 98"}), "Operating system : Windows 98. Checking for target command");
    // 3010 is 0xBC2, so the text is the decimal value and then the same value as eight hex digits.
    EXPECT_EQ(Line("COMMAND_EXIT_CODE", {ExitCodeText(3010)}), "Command exit code : 3010 (0x00000BC2)");
    // A value above 2^31, such as an access violation's code, prints in unsigned decimal and not
    // as a negative number.
    EXPECT_EQ(ExitCodeText(3221225477UL), "3221225477 (0xC0000005)");
}

TEST(FieldLogExpect, ExpectedLinesInOrderWithOthersBetween) {
    const std::vector<std::string> log = LogLines(kLog);
    const std::string os = Line("OPERATING_SYSTEM", {"Windows NT - Privileged"});
    struct Case {
        const char* name;
        std::vector<std::string> expected;
        bool matches;
        std::string reason;
    };
    // Lines are searched in order, each after the last one found: in "a line that came earlier",
    // MAIN_EXIT is found near the end, so os is looked for only after it and is reported as
    // earlier; "Main" fails because a line must match whole, not as the start of "Main exit".
    const Case cases[] = {
        {"in order", {os, Line("LAUNCHING", {"a.exe"}), Line("MAIN_EXIT")}, true, ""},
        {"none", {}, true, ""},
        {"a line that is not there",
         {os, Line("LAUNCHING", {"b.exe"})},
         false,
         "expected the log line \"Launching command line : b.exe\""},
        {"a line that came earlier", {Line("MAIN_EXIT"), os}, false,
         "expected the log line \"" + os + "\", which came earlier than expected"},
        {"a line only as part of another", {"Main"}, false, "expected the log line \"Main\""},
    };
    for (const Case& c : cases) {
        const LogComparison comparison = ExpectLinesInOrder(log, c.expected);
        EXPECT_EQ(comparison.matches, c.matches) << c.name;
        EXPECT_EQ(comparison.reason, c.reason) << c.name;
        // The excerpt is empty exactly when the comparison matches.
        EXPECT_EQ(comparison.excerpt.empty(), c.matches) << c.name;
    }
}

// PACKAGE_NOT_INSTALLED is found and the exit code line is not, so the excerpt begins one line
// before that last line found, with each log line marked "  | ".
TEST(FieldLogExpect, TheExcerptShowsTheLogFromTheLastLineFound) {
    const std::vector<std::string> log = LogLines(kLog);
    const LogComparison comparison =
        ExpectLinesInOrder(log, {Line("PACKAGE_NOT_INSTALLED"), Line("COMMAND_EXIT_CODE", {ExitCodeText(0)})});
    ASSERT_FALSE(comparison.matches);
    ASSERT_GE(comparison.excerpt.size(), 3u);
    EXPECT_EQ(comparison.excerpt[0], "  | Starting main window message loop...");
    EXPECT_EQ(comparison.excerpt[1], "  | Package is not already installed");
    EXPECT_EQ(comparison.excerpt[2], "  | Launching command line : a.exe");
    // An empty log gives a single explanatory line in place of log lines.
    EXPECT_EQ(ExpectLinesInOrder({}, {"x"}).excerpt, (std::vector<std::string>{"  (the log is empty or missing)"}));
}

TEST(FieldLogExpect, NoLineBeginningWith) {
    const std::vector<std::string> log = LogLines(kLog);
    EXPECT_TRUE(ExpectNoLineStarting(log, "Restarting").matches);
    const LogComparison found = ExpectNoLineStarting(log, "Launching command line : ");
    EXPECT_FALSE(found.matches);
    EXPECT_EQ(found.reason, "expected no log line beginning \"Launching command line : \"");
}

// WAITING ("Waiting...") is not in kLog, so Lines fails and its reason gets the label "/D run: "
// in front; the later failure of That leaves that first reason in place, while notes from before
// and after are joined with "; ".
TEST(FieldChecks, TheFirstFailureMakesTheReasonAndNotesStay) {
    Checks check;
    EXPECT_TRUE(check.That(true, "one"));
    check.Note("saw a");
    EXPECT_FALSE(check.Lines(kLog, {Line("MAIN_EXIT"), Line("WAITING")}, "/D run"));
    EXPECT_FALSE(check.That(false, "later"));
    check.Note("saw b");
    const Outcome outcome = check.Result();
    EXPECT_EQ(outcome.verdict, Verdict::Failed);
    EXPECT_EQ(outcome.reason, "/D run: expected the log line \"Waiting...\"");
    EXPECT_FALSE(outcome.excerpt.empty());
    EXPECT_EQ(outcome.note, "saw a; saw b");

    Checks passing;
    passing.That(true, "x");
    EXPECT_EQ(passing.Result().verdict, Verdict::Passed);
    EXPECT_EQ(std::string(VerdictName(Verdict::Skipped)), "skipped");
}

}  // namespace
