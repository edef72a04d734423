// The sorted record array of a component: unsigned key order, equal keys in the order they
// were added (inserted one by one, or appended and sorted once), growth by doubling from 64
// slots and the return to 64 slots on clear.
#include "identity/componenttable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "samelist.h"

namespace {

std::unique_ptr<TranslationRecord> Record(std::uint32_t key, const char* translated) {
    return std::unique_ptr<TranslationRecord>(new TranslationRecord(key, 0, "", translated));
}

std::vector<std::string> Order(const ComponentTable& table) {
    std::vector<std::string> order;
    for (std::size_t i = 0; i < table.Count(); ++i) order.push_back(table.At(i).translated);
    return order;
}

TEST(ComponentTable, KeysSortAsUnsignedValues) {
    ComponentTable table;
    ASSERT_TRUE(table.Insert(Record(0xFFFFFFFFu, "max")));
    ASSERT_TRUE(table.Insert(Record(0x80000000u, "top bit")));
    ASSERT_TRUE(table.Insert(Record(0x00000001u, "one")));
    ASSERT_TRUE(table.Insert(Record(0x7FFFFFFFu, "below top bit")));
    ASSERT_TRUE(table.Insert(Record(0x00000000u, "zero")));
    EXPECT_EQ(Order(table),
              (std::vector<std::string>{"zero", "one", "below top bit", "top bit", "max"}));
    EXPECT_EQ(table.Find(0xFFFFFFFFu)->translated, "max");
    EXPECT_EQ(table.Find(0u)->translated, "zero");
    EXPECT_EQ(table.Find(2u), nullptr);
}

TEST(ComponentTable, EqualKeysKeepInsertionOrderAndTheFirstIsFound) {
    ComponentTable table;
    const char* names[] = {"5a", "1a", "9a", "5b", "1b", "5c", "9b", "1c"};
    for (const char* name : names) {
        std::uint32_t key = std::uint32_t(name[0] - '0');
        ASSERT_TRUE(table.Insert(Record(key, name)));
    }
    EXPECT_EQ(Order(table),
              (std::vector<std::string>{"1a", "1b", "1c", "5a", "5b", "5c", "9a", "9b"}));
    for (std::uint32_t key : {1u, 5u, 9u}) {
        const TranslationRecord* found = table.Find(key);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->translated, std::to_string(key) + "a");
    }
}

// A lookup file that repeats one source text many times: every record lands after the
// equal ones already there, including around the 0 and 0xFFFFFFFF ends of the key range.
TEST(ComponentTable, ManyEqualKeysStayInInsertionOrder) {
    ComponentTable table;
    const std::uint32_t keys[] = {7u, 0u, 0xFFFFFFFFu};
    const int perKey = 3000;
    for (int i = 0; i < perKey; ++i)
        for (std::uint32_t key : keys)
            ASSERT_TRUE(table.Insert(
                Record(key, (std::to_string(key) + "#" + std::to_string(i)).c_str())));
    ASSERT_EQ(table.Count(), std::size_t(3 * perKey));
    std::vector<std::string> expected;
    for (std::uint32_t key : {0u, 7u, 0xFFFFFFFFu})
        for (int i = 0; i < perKey; ++i)
            expected.push_back(std::to_string(key) + "#" + std::to_string(i));
    EXPECT_EQ(Order(table), expected);
    for (std::uint32_t key : keys)
        EXPECT_EQ(table.Find(key)->translated, std::to_string(key) + "#0");
}

TEST(ComponentTable, DoublesAsItGrowsAndClearBringsItBackTo64) {
    ComponentTable table;
    EXPECT_EQ(table.Capacity(), 64u);
    for (std::uint32_t i = 0; i < 64; ++i) ASSERT_TRUE(table.Append(Record(i * 7919u, "")));
    EXPECT_EQ(table.Capacity(), 64u);
    ASSERT_TRUE(table.Append(Record(12345u, "65th")));
    EXPECT_EQ(table.Capacity(), 128u);
    EXPECT_EQ(table.Count(), 65u);
    for (std::uint32_t i = 0; i < 64; ++i) ASSERT_TRUE(table.Insert(Record(i, "")));
    EXPECT_EQ(table.Capacity(), 256u);
    table.SortByKey();
    EXPECT_EQ(table.Find(12345u)->translated, "65th");
    for (std::size_t i = 1; i < table.Count(); ++i)
        ASSERT_LE(table.At(i - 1).key, table.At(i).key) << "at " << i;

    table.Clear();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Capacity(), 64u);
    EXPECT_EQ(table.Find(12345u), nullptr);
    ASSERT_TRUE(table.Insert(Record(3u, "after clear")));
    EXPECT_EQ(table.Find(3u)->translated, "after clear");
}

// Records appended in file order and sorted once come out as a stable sort by unsigned key
// would leave them, for counts around the merge's run widths (a last run cut short, a single
// record left over) and keys crowded on a few values and on both ends of the range.
TEST(ComponentTable, SortByKeyIsAStableSortOfTheAppendedRecords) {
    const std::uint32_t crowded[] = {0u, 7u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (std::size_t count : {0u, 1u, 2u, 3u, 5u, 63u, 64u, 65u, 100u, 1000u, 4097u}) {
        ComponentTable table;
        std::vector<std::pair<std::uint32_t, std::string>> expected;
        std::uint32_t state = 12345u + std::uint32_t(count);
        for (std::size_t i = 0; i < count; ++i) {
            state = state * 1103515245u + 12345u;
            const std::uint32_t key = i % 3 == 0 ? state : crowded[(state >> 16) % 5];
            const std::string name = std::to_string(key) + "#" + std::to_string(i);
            ASSERT_TRUE(table.Append(Record(key, name.c_str())));
            expected.push_back({key, name});
        }
        table.SortByKey();
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> names;
        for (const auto& record : expected) names.push_back(record.second);
        ASSERT_SAME_LIST(names, Order(table)) << count << " records";
        // The first record of a key in file order is the one found.
        for (const auto& record : expected)
            EXPECT_EQ(table.Find(record.first)->translated,
                      std::find_if(expected.begin(), expected.end(),
                                   [&](const auto& r) { return r.first == record.first; })->second);
    }
}

TEST(ComponentTable, NullRecordIsNotAppended) {
    ComponentTable table;
    EXPECT_FALSE(table.Append(nullptr));
    EXPECT_EQ(table.Count(), 0u);
}

TEST(ComponentTable, NullRecordIsNotInserted) {
    ComponentTable table;
    EXPECT_FALSE(table.Insert(nullptr));
    EXPECT_EQ(table.Count(), 0u);
}

TEST(ComponentTable, StartsNotLoadedAndStaysLoadedOnceMarked) {
    ComponentTable table;
    EXPECT_EQ(table.Loaded(), 0);
    table.MarkLoaded();
    EXPECT_EQ(table.Loaded(), 1);
}

}  // namespace
