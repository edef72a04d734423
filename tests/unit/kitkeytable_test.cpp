// kitcheck's table of the kit format's keys: each entry gives what its key's kind needs to be
// reported by kind, in the part of the reports of its section, under a name of its own there.
// (An entry missing for a row fails the build: kitcheck/keytable.cpp.)
#include "kitcheck/keytable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

std::vector<KeyEntry> Entries() {
    std::size_t count = 0;
    const KeyEntry* entries = KeyEntries(&count);
    return std::vector<KeyEntry>(entries, entries + count);
}

TEST(KitKeyTable, EntriesReportedByKindHaveWhatTheirKindNeeds) {
    for (const KeyEntry& entry : Entries()) {
        const KitKey& key = kKitKeys[entry.key];
        const bool byKind = entry.text == KeyForm::ByKind || entry.json == KeyForm::ByKind;
        // A list of checks or a command is shown in forms of its own only.
        if (byKind) {
            EXPECT_TRUE(key.kind == KeyValueKind::Truth || key.kind == KeyValueKind::Choice ||
                        key.kind == KeyValueKind::Text)
                << key.name;
        }
        if (entry.text == KeyForm::ByKind && key.kind == KeyValueKind::Truth) {
            EXPECT_TRUE(entry.whenTrue && entry.whenFalse) << key.name;
        }
        EXPECT_NE(entry.member, nullptr) << key.name;
    }
}

TEST(KitKeyTable, EachKeyIsShownWithItsSectionUnderANameOfItsOwn) {
    std::set<std::pair<KeyGroup, std::string>> labels, members;
    for (const KeyEntry& entry : Entries()) {
        const KitKey& key = kKitKeys[entry.key];
        EXPECT_EQ(entry.group == KeyGroup::Category, key.section == KeySection::Category)
            << key.name;
        EXPECT_TRUE(labels.emplace(entry.group, KeyLabel(entry)).second) << key.name;
        if (entry.member) {
            EXPECT_TRUE(members.emplace(entry.group, entry.member).second) << key.name;
        }
    }
}

}  // namespace
