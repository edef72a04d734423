// The guide's tables of the field test against its lists: every skip reason it can give is in
// README's table of what each skip means or, for a difference of Wine's, in docs/fieldtest.md's
// table of the differences between Wine and Windows, with what the field test does there; a row
// changed, added or dropped on either side fails.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fieldtest/skipreasons.h"
#include "tests/unit/readmetables.h"

namespace {

// The texts in double quotes of a cell.
std::set<std::string> Quoted(const std::string& cell) {
    std::set<std::string> texts;
    for (std::size_t open = cell.find('"'); open != std::string::npos;) {
        const std::size_t close = cell.find('"', open + 1);
        if (close == std::string::npos) break;
        texts.insert(cell.substr(open + 1, close - open - 1));
        open = cell.find('"', close + 1);
    }
    return texts;
}

TEST(FieldTestReadme, TheDifferencesOfWineInOrderWithWhatTheFieldTestDoes) {
    std::size_t count = 0;
    const WineDifferenceEntry* differences = WineDifferences(&count);
    const std::vector<ReadmeRow> rows = ReadmeTable("docs/fieldtest.md", "## Where Wine and Windows differ");
    ASSERT_EQ(rows.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const WineDifferenceEntry& difference = differences[i];
        ASSERT_EQ(rows[i].size(), 4u) << difference.subject;
        EXPECT_EQ(rows[i][0], difference.subject);
        EXPECT_EQ(rows[i][1], difference.windows) << difference.subject;
        EXPECT_EQ(rows[i][2], difference.wine) << difference.subject;
        std::string handling = WineHandlingText(difference.handling);
        if (difference.skip != SkipReason::None)
            handling += std::string(": \"") + SkipReasonText(difference.skip) + "\"";
        EXPECT_EQ(rows[i][3], handling) << difference.subject;
    }
}

TEST(FieldTestReadme, EverySkipReasonIsInOneTableOnce) {
    std::size_t count = 0;
    const SkipReasonEntry* reasons = SkipReasons(&count);
    std::set<std::string> wineReasons;
    std::size_t differenceCount = 0;
    const WineDifferenceEntry* differences = WineDifferences(&differenceCount);
    for (std::size_t i = 0; i < differenceCount; ++i)
        if (differences[i].skip != SkipReason::None) wineReasons.insert(SkipReasonText(differences[i].skip));

    std::set<std::string> machineRows;
    for (const ReadmeRow& row : ReadmeTable("README.md", "### What each skip means")) {
        ASSERT_EQ(row.size(), 2u) << row[0];
        const std::set<std::string> quoted = Quoted(row[0]);
        ASSERT_EQ(quoted.size(), 1u) << row[0];
        EXPECT_TRUE(machineRows.insert(*quoted.begin()).second) << row[0] << " twice";
    }
    std::set<std::string> code;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string text = reasons[i].text;
        code.insert(text);
        const bool wine = wineReasons.count(text) != 0;
        EXPECT_NE(wine, machineRows.count(text) != 0)
            << '"' << text << "\" must be in exactly one table: the differences of Wine's, or what each skip means";
        if (!wine) {
            for (const ReadmeRow& row : ReadmeTable("README.md", "### What each skip means"))
                if (Quoted(row[0]).count(text)) {
                    EXPECT_EQ(row[1], reasons[i].meaning) << text;
                }
        }
    }
    for (const std::string& row : machineRows) EXPECT_TRUE(code.count(row)) << '"' << row << "\" is no skip reason";
}

}  // namespace
