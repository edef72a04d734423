// The kit format's tables: the key and section tables of docs/ini-format.md say what they hold
// (a row of the guide changed, added or dropped fails here), each category's machine is one
// that SETUP.EXE's own category test puts in that category, and a choice's words read as the
// row says.
#include "launch/kitformat.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "host/platform.h"
#include "launch/oscategory.h"
#include "readmetables.h"
#include "samelist.h"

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

// The keys of one section in the kit format: name -> default.
std::map<std::string, std::string> CodeKeys(KeySection section) {
    std::map<std::string, std::string> keys;
    for (const KitKey& key : kKitKeys)
        if (key.section == section) keys.emplace(key.name, key.defaultText);
    return keys;
}

TEST(KitFormatReadme, ControlKeysAndDefaults) {
    EXPECT_SAME_LIST(ReadmeKeys("### Section `Control`", 0), CodeKeys(KeySection::Control))
        << "the table of [Control]'s keys in docs/ini-format.md";
}

TEST(KitFormatReadme, CategoryKeysAndDefaults) {
    EXPECT_SAME_LIST(ReadmeKeys("### The section of the operating system", 1),
                     CodeKeys(KeySection::Category))
        << "the table of a category section's keys in docs/ini-format.md";
}

TEST(KitFormatReadme, CategorySections) {
    std::multiset<std::string> readme, code;
    for (const ReadmeRow& row :
         ReadmeTable("docs/ini-format.md", "### The section of the operating system", 0))
        readme.insert(Unquoted(row[0]));
    for (const CategorySection& section : kCategorySections) code.insert(section.name);
    EXPECT_SAME_LIST(readme, code) << "the table of sections in docs/ini-format.md";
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
    for (const KitKey& key : kKitKeys) EXPECT_TRUE(names.insert(key.name).second) << key.name;
}

// A choice names its words, its default among them, and only a choice has words.
TEST(KitFormat, OnlyChoicesHaveWordsAndTheirDefaultIsOne) {
    for (const KitKey& key : kKitKeys) {
        EXPECT_EQ(key.kind == KeyValueKind::Choice, key.words != nullptr) << key.name;
        if (!key.words) continue;
        bool defaultIsAWord = false;
        for (int i = 0; key.words[i]; ++i)
            defaultIsAWord = defaultIsAWord || EqualsNoCase(key.defaultText, key.words[i]);
        EXPECT_TRUE(defaultIsAWord) << key.name;
    }
}

// A choice reads as the word it equals in any letter case, anything else as its default.
TEST(KitFormat, ChoiceReadsAsItsWordOrTheDefault) {
    static const char* const kWords[] = {"Normal", "Minimized", "Maximized", nullptr};
    const KitKey key = {"Window", KeySection::Category, "Minimized", KeyValueKind::Choice, kWords};
    const struct {
        const char* value;
        int word;
    } cases[] = {{"Normal", 0}, {"MAXIMIZED", 2}, {"minimized", 1}, {"", 1},
                 {"Max", 1},    {"Normal ", 1},  {"Yes", 1}};
    for (const auto& c : cases) EXPECT_EQ(ChoiceOf(key, c.value), c.word) << c.value;
}

}  // namespace
