// The sorted record array of a component: unsigned key order, equal keys in insertion
// order, growth in steps of 64 and the return to 64 slots on clear.
#include "identity/componenttable.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(ComponentTable, GrowsBy64AndClearBringsItBackTo64) {
    ComponentTable table;
    EXPECT_EQ(table.Capacity(), 64u);
    for (std::uint32_t i = 0; i < 64; ++i) ASSERT_TRUE(table.Insert(Record(i * 7919u, "")));
    EXPECT_EQ(table.Capacity(), 64u);
    ASSERT_TRUE(table.Insert(Record(12345u, "65th")));
    EXPECT_EQ(table.Capacity(), 128u);
    EXPECT_EQ(table.Count(), 65u);
    EXPECT_EQ(table.Find(12345u)->translated, "65th");
    for (std::uint32_t i = 0; i < 64; ++i) ASSERT_TRUE(table.Insert(Record(i, "")));
    EXPECT_EQ(table.Capacity(), 192u);
    for (std::size_t i = 1; i < table.Count(); ++i)
        ASSERT_LE(table.At(i - 1).key, table.At(i).key) << "at " << i;

    table.Clear();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Capacity(), 64u);
    EXPECT_EQ(table.Find(12345u), nullptr);
    ASSERT_TRUE(table.Insert(Record(3u, "after clear")));
    EXPECT_EQ(table.Find(3u)->translated, "after clear");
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
