// The table of findings in docs/kitcheck.md (under "What it reports") held against kitcheck's
// rule table: every rule is listed once with its severity, and every code the guide lists is a
// rule. A row of the guide may name several codes of one severity ("KC202, KC203").
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kitcheck/findings.h"
#include "readmetables.h"

namespace {

// The codes of a row's first cell, "KC202, KC203" read as two.
std::vector<std::string> CodesOfCell(const std::string& cell) {
    std::vector<std::string> codes;
    std::string::size_type start = 0;
    while (start <= cell.size()) {
        std::string::size_type comma = cell.find(',', start);
        if (comma == std::string::npos) comma = cell.size();
        std::string code = cell.substr(start, comma - start);
        code.erase(0, code.find_first_not_of(' '));
        code.erase(code.find_last_not_of(' ') + 1);
        codes.push_back(code);
        start = comma + 1;
    }
    return codes;
}

TEST(KitFindingsReadme, TheGuideListsEveryRuleOnceWithItsSeverity) {
    const std::vector<ReadmeRow> rows = ReadmeTable("docs/kitcheck.md", "## What it reports", 0);
    ASSERT_FALSE(rows.empty());
    std::map<std::string, std::string> documented;  // code: severity, as the guide gives them
    for (const ReadmeRow& row : rows) {
        ASSERT_EQ(row.size(), 3u) << "a row of code | severity | finding: " << row[0];
        for (const std::string& code : CodesOfCell(row[0]))
            EXPECT_TRUE(documented.emplace(code, row[1]).second)
                << code << " stands in two rows of the guide's findings table";
    }

    for (std::size_t i = 0; i < kFindingRuleCount; ++i) {
        const FindingRule& rule = kFindingRules[i];
        auto row = documented.find(rule.code);
        if (row == documented.end()) {
            ADD_FAILURE() << rule.code << " is missing from the findings table of docs/kitcheck.md";
            continue;
        }
        EXPECT_EQ(row->second, SeverityText(rule.severity))
            << rule.code << "'s severity in docs/kitcheck.md";
        documented.erase(row);
    }
    for (const auto& row : documented)
        ADD_FAILURE() << "The findings table of docs/kitcheck.md lists '" << row.first
                      << "', which is no code of kitcheck's rules";
}

TEST(KitFindingsReadme, ACellOfSeveralCodesIsReadAsEach) {
    EXPECT_EQ(CodesOfCell("KC202, KC203"), (std::vector<std::string>{"KC202", "KC203"}));
    EXPECT_EQ(CodesOfCell("KC101"), std::vector<std::string>{"KC101"});
    EXPECT_EQ(CodesOfCell("KC214,KC215 "), (std::vector<std::string>{"KC214", "KC215"}));
}

}  // namespace
