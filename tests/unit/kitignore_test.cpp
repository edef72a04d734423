// Findings a kit author says they know: --ignore and the INI's "; kitcheck: ignore" comments.
// Each kit of the table gives findings; the test names which of them end ignored, and how, and
// that ignored warnings no longer fail --strict while errors stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "kitcheck/explain.h"
#include "kitcheck/ignores.h"
#include "kitcheck/rules.h"
#include "kitcheck/kitoptions.h"
#include "kitfixture.h"
#include "samelist.h"

namespace {

// Two warnings on lines 2 and 4 (EnableDebug is on; an unknown key), a note on line 6 (a quoted
// value) and an error on line 8 (a truth word read the other way).
const char kFindingsIni[] =
    "[Control]\n"
    "EnableDebug=Yes\n"
    "[Windows 98]\n"
    "Comand=C:\\Tools\\a.exe\n"
    "Command=C:\\Tools\\a.exe\n"
    "MessageTitle=\"Tool\"\n"
    "MessageText=Hi\n"
    "Visible=Show\n";

struct IgnoreCase {
    const char* name;
    std::string ini;
    std::vector<std::string> options;  // before the kit
    // "CODE:LINE:by" of every ignored finding: by is "option" or "comment".
    std::vector<std::string> ignored;
};

std::string WithComment(const std::string& comment, unsigned beforeLine) {
    std::string ini = kFindingsIni;
    std::size_t at = 0;
    for (unsigned line = 1; line < beforeLine; ++line) at = ini.find('\n', at) + 1;
    return ini.insert(at, comment + "\n");
}

const IgnoreCase kCases[] = {
    {"nothing ignored", kFindingsIni, {}, {}},
    {"by option, warnings and notes anywhere", kFindingsIni, {"--ignore", "KC213,KC302"},
     {"KC213:2:option", "KC302:6:option"}},
    {"by option, repeated and in any letter case", kFindingsIni,
     {"--ignore", "kc201", "--ignore=KC213"}, {"KC201:4:option", "KC213:2:option"}},
    {"a comment applies to the line below it",
     WithComment("; kitcheck: ignore KC201", 4), {}, {"KC201:5:comment"}},
    {"stacked comments apply to the first line that is none",
     WithComment("; kitcheck: ignore KC201\n;   kitcheck:   ignore   KC302", 4), {},
     {"KC201:6:comment"}},
    {"a comment above another line ignores nothing there",
     WithComment("; kitcheck: ignore KC201", 3), {}, {}},
    {"a comment before the first section applies to the whole kit",
     WithComment("; kitcheck: ignore KC201, KC302", 1), {},
     {"KC201:5:comment", "KC302:7:comment"}},
    {"the whole kit includes the lookup files",
     WithComment("; kitcheck: ignore KC224", 1), {}, {"KC224:0:comment"}},
    {"no comment ignores an error", WithComment("; kitcheck: ignore KC108", 8), {}, {}},
};

class Ignores : public ::testing::TestWithParam<IgnoreCase> {};

TEST_P(Ignores, TheNamedWarningsAndNotesEndIgnored) {
    const IgnoreCase& test = GetParam();
    TempKit folder;
    folder.Write("SETUP.INI", test.ini);
    folder.Write("RuzIreDE.LKP", "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (deutsch)\"\r\n");
    std::vector<std::string> arguments = test.options;
    arguments.insert(arguments.end(), {"--format", "json", folder.Folder()});
    KitOptions options;
    std::string error;
    ASSERT_TRUE(ParseKitOptions(arguments, options, error)) << error;
    Kit kit;
    ASSERT_TRUE(LoadKit(options, kit, error)) << error;
    FindingList findings = LintKit(kit, ExplainKit(kit));
    ApplyIgnores(kit, findings);

    std::vector<std::string> ignored;
    for (const Finding& finding : findings.All())
        if (finding.ignored != IgnoredBy::Nothing)
            ignored.push_back(std::string(CodeText(finding.code)) + ":" +
                              std::to_string(finding.line) + ":" + IgnoredByName(finding.ignored));
    std::vector<std::string> expected = test.ignored;
    std::sort(ignored.begin(), ignored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_SAME_LIST(expected, ignored) << test.name;
    EXPECT_EQ(findings.Count(Severity::Error), 1u) << "the error always stands";
}

INSTANTIATE_TEST_SUITE_P(Table, Ignores, ::testing::ValuesIn(kCases), RowName());

// The reports count the ignored findings, and --strict passes when every warning is ignored.
// The report without its blanks and line breaks, so members are found however they are laid out.
std::string Packed(const std::string& text) {
    std::string packed;
    for (char c : text)
        if (c != ' ' && c != '\n') packed += c;
    return packed;
}

TEST(Ignores, IgnoredWarningsDoNotFailStrictAndAreCounted) {
    TempKit kit;
    kit.Write("SETUP.INI", std::string("; kitcheck: ignore KC213\n") + kCleanIni +
                               "[Control]\nEnableDebug=1\n");
    KitRun run = Kitcheck({"--strict", kit.Folder()});
    EXPECT_EQ(run.status, kKitClean) << run.out;
    EXPECT_NE(run.out.find("0 errors, 0 warnings, 0 notes, 1 ignored\n  ignored [KC213] "),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(": warning: "), std::string::npos) << "not as a warning line";

    run = Kitcheck({"--strict", "--format", "json", kit.Folder()});
    EXPECT_EQ(run.status, kKitClean);
    EXPECT_NE(Packed(run.out).find("\"counts\":{\"errors\":0,\"warnings\":0,\"notes\":0,\"ignored\":1}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(Packed(run.out).find("\"ignored\":\"comment\""), std::string::npos) << run.out;

    run = Kitcheck({"--format", "sarif", "--ignore", "KC213", kit.Folder()});
    EXPECT_NE(Packed(run.out).find("\"suppressions\":[{\"kind\":\"inSource\""), std::string::npos)
        << "named by both, it is ignored in the source: " << run.out;
}

struct UsageCase {
    const char* list;
    const char* inError;
};

TEST(Ignores, TheOptionRefusesErrorsAndUnknownCodes) {
    const UsageCase cases[] = {
        {"KC108", "--ignore: KC108 is an error, and errors cannot be ignored"},
        {"KC213,KC999", "--ignore: KC999 is no finding code of kitcheck"},
        {"KC211", "--ignore: KC211 is retired: what it found is the error KC115 now"},
        {"KC213,", "--ignore: an empty code"},
    };
    for (const UsageCase& test : cases) {
        KitOptions options;
        std::string error;
        EXPECT_FALSE(ParseKitOptions({"--ignore", test.list, "kit"}, options, error)) << test.list;
        EXPECT_EQ(error, test.inError);
    }
}

}  // namespace
