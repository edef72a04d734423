// The kit format's tables: the key and section tables of docs/ini-format.md say what they hold
// (a row of the guide changed, added or dropped fails here), and each category's machine is one
// that SETUP.EXE's own category test puts in that category.
#include "launch/kitformat.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "host/platform.h"
#include "launch/oscategory.h"
#include "readmetables.h"

namespace {

// The guide writes an empty default as "empty", any other in backticks.
std::string ReadmeDefault(const std::string& cell) { return cell == "empty" ? "" : Unquoted(cell); }

// A table of keys in docs/ini-format.md: name -> default, each name once.
std::map<std::string, std::string> ReadmeKeys(const std::string& heading, unsigned index) {
    std::map<std::string, std::string> keys;
    for (const ReadmeRow& row : ReadmeTable("docs/ini-format.md", heading, index)) {
        if (row.size() < 2) {
            ADD_FAILURE() << "short row under " << heading;
            continue;
        }
        EXPECT_TRUE(keys.emplace(Unquoted(row[0]), ReadmeDefault(row[1])).second)
            << Unquoted(row[0]) << " is listed twice under " << heading;
    }
    return keys;
}

template <std::size_t N>
std::map<std::string, std::string> CodeKeys(const KitKey (&table)[N]) {
    std::map<std::string, std::string> keys;
    for (const KitKey& key : table) keys.emplace(key.name, key.defaultText);
    return keys;
}

TEST(KitFormatReadme, ControlKeysAndDefaults) {
    EXPECT_EQ(ReadmeKeys("### Section `Control`", 0), CodeKeys(kControlKeys))
        << "the table of [Control]'s keys in docs/ini-format.md";
}

TEST(KitFormatReadme, CategoryKeysAndDefaults) {
    EXPECT_EQ(ReadmeKeys("### The section of the operating system", 1), CodeKeys(kCategoryKeys))
        << "the table of a category section's keys in docs/ini-format.md";
}

TEST(KitFormatReadme, CategorySections) {
    std::multiset<std::string> readme, code;
    for (const ReadmeRow& row :
         ReadmeTable("docs/ini-format.md", "### The section of the operating system", 0))
        readme.insert(Unquoted(row[0]));
    for (const CategorySection& section : kCategorySections) code.insert(section.name);
    EXPECT_EQ(readme, code) << "the table of sections in docs/ini-format.md";
}

// kitcheck describes each category by its machine; SETUP.EXE must name that machine's
// category after the same row.
unsigned long g_platformId = 0;
unsigned long g_version = 0;
int g_privileged = 0;

int RowVersionEx(unsigned long* platformId) {
    *platformId = g_platformId;
    return g_platformId != 0 ? 1 : 0;
}
unsigned long RowVersion() { return g_version; }
int RowPrivilege() { return g_privileged; }

TEST(KitFormat, EachCategoryMachineIsNamedAfterItsSection) {
    ThePlatform().getVersionEx = RowVersionEx;
    ThePlatform().getVersion = RowVersion;
    ThePlatform().openServiceManagerFullAccess = RowPrivilege;
    std::set<std::string> names;
    for (const CategorySection& section : kCategorySections) {
        g_platformId = section.platformId;
        g_version = section.version;
        g_privileged = section.privileged;
        EXPECT_EQ(OsCategory(), section.name);
        names.insert(section.name);
    }
    ResetPlatform();
    EXPECT_EQ(names.size(), std::size_t(kCategoryCount));
}

TEST(KitFormat, KeyNamesAreDistinctAndNoneIsInBothSections) {
    std::set<std::string> names;
    for (const KitKey& key : kControlKeys) names.insert(key.name);
    for (const KitKey& key : kCategoryKeys) names.insert(key.name);
    EXPECT_EQ(names.size(), std::size_t(kControlKeyCount + kCategoryKeyCount));
}

}  // namespace
