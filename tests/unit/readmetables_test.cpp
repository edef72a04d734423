// The document table reader that the agreement tests rely on: it must see every row of the
// right table, and keep a bar between backticks inside its cell.
#include <gtest/gtest.h>

#include "readmetables.h"

TEST(ReadmeTables, ReadsTheNthTableUnderAHeading) {
    const char* heading = "### The section of the operating system";
    std::vector<ReadmeRow> sections = ReadmeTable("docs/ini-format.md", heading, 0);
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(Unquoted(sections[0][0]), "Windows NT - Privileged");
    EXPECT_EQ(Unquoted(sections[4][0]), "Unrecognized");
    std::vector<ReadmeRow> keys = ReadmeTable("docs/ini-format.md", heading, 1);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(Unquoted(keys[0][0]), "Command");
    EXPECT_EQ(keys[0].size(), 3u);
}
