// Table test of the regular-expression dialect of the offset date tokens, PuTTY-style: one row per pattern,
// text and expected leftmost match (start and length), or no match.
#include "tokenize/datematcher.h"

#include <gtest/gtest.h>

namespace {

const int kNone = -1;

struct Row {
    const char* pattern;
    const char* text;
    int start;   // kNone when nothing matches
    int length;
};

const Row kRows[] = {
    // The first layout's pattern: parentheses are ordinary, "\$" and "\+" are literal.
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$MM/DD/YY(+3)$", 0, 14},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$MM/DD/YY(-12)$", 0, 15},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$MM/DD/YY(007)$", 0, 15},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "x$MM/DD/YY(1)$ and $MM/DD/YY(2)$", 1, 13},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$MM/DD/YY+3$", kNone, 0},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$MM/DD/YY( 3)$", kNone, 0},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$MM/DD/YY()$", kNone, 0},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$MM/DD/YY(+-3)$", kNone, 0},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$MM/DD/YY(3)", kNone, 0},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$mm/dd/yy(3)$", kNone, 0},
    {"\\$MM/DD/YY([-\\+]?[0-9]+)\\$", "$MM/DD/YY($MM/DD/YY(4)$", 10, 13},
    // Literals, the dot and classes.
    {"abc", "xxabcxx", 2, 3},
    {"a.c", "abc", 0, 3},
    {"a.c", "a(c", 0, 3},
    {"a\\.c", "abc a.c", 4, 3},
    {"[0-9]", "ab7", 2, 1},
    {"[^0-9]", "12x", 2, 1},
    {"[-+]", "5+", 1, 1},
    {"[a-]", "-", 0, 1},
    {"[]]", "a]", 1, 1},
    {"[\\]]", "a]", 1, 1},
    {"(", "a(b", 1, 1},
    {"()", "()", 0, 2},
    // Repeats are greedy and give back what the rest needs.
    {"a*", "aaab", 0, 3},
    {"a*", "baa", 0, 0},
    {"ba*", "baa", 0, 3},
    {"a+", "baa", 1, 2},
    {"ab?c", "ac abc", 0, 2},
    {"ab?c", "abbc", kNone, 0},
    {"a*ab", "aaab", 0, 4},
    {"[0-9]+0", "1000", 0, 4},
    {"x.*y", "x1y2y3", 0, 5},
    // Anchors only at the very start and the very end; elsewhere ordinary.
    {"^ab", "ab ab", 0, 2},
    {"^ab", "xab", kNone, 0},
    {"ab$", "ab ab", 3, 2},
    {"ab$", "abx", kNone, 0},
    {"a^b", "a^b", 0, 3},
    {"a$b", "a$b", 0, 3},
    {"\\$", "a$", 1, 1},
    {"^$", "", 0, 0},
    {"^$", "x", kNone, 0},
    // A repeat mark with nothing before it is ordinary.
    {"*a", "x*a", 1, 2},
    {"a**", "aa*", 0, 3},
    {"+", "1+1", 1, 1},
    // Empty pattern matches at the start; invalid patterns match nothing.
    {"", "abc", 0, 0},
    {"ab\\", "ab\\", kNone, 0},
    {"[ab", "a", kNone, 0},
    // Bytes above 127 are ordinary.
    {"\xe9+", "caf\xe9\xe9", 3, 2},
};

TEST(SimpleRegex, TableOfPatterns) {
    for (const Row& row : kRows) {
        std::size_t start = 99, length = 99;
        int found = FindPattern(row.pattern, row.text, 0, start, length);
        if (row.start == kNone) {
            EXPECT_EQ(found, 0) << "pattern " << row.pattern << " text " << row.text;
            continue;
        }
        ASSERT_EQ(found, 1) << "pattern " << row.pattern << " text " << row.text;
        EXPECT_EQ(start, std::size_t(row.start)) << "pattern " << row.pattern << " text " << row.text;
        EXPECT_EQ(length, std::size_t(row.length)) << "pattern " << row.pattern << " text " << row.text;
    }
}

TEST(SimpleRegex, ValidityOfPatterns) {
    EXPECT_EQ(SimpleRegex("\\$DD-MMM-YYYY([-\\+]?[0-9]+)\\$").Valid(), 1);
    EXPECT_EQ(SimpleRegex("abc\\").Valid(), 0);
    EXPECT_EQ(SimpleRegex("[0-9").Valid(), 0);
    EXPECT_EQ(SimpleRegex("").Valid(), 1);
}

TEST(SimpleRegex, SearchFromAPosition) {
    SimpleRegex digits("[0-9]+");
    std::size_t start = 0, length = 0;
    std::string text = "a12b345";
    ASSERT_EQ(digits.Find(text, 0, start, length), 1);
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(length, 2u);
    ASSERT_EQ(digits.Find(text, 3, start, length), 1);
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(digits.Find(text, 8, start, length), 0);  // beyond the end
    EXPECT_EQ(SimpleRegex("^a").Find(text, 1, start, length), 0);
}

TEST(SimpleRegex, LongTextWithoutATokenIsLinear) {
    // Many dollar signs and near-misses: each start position fails after a few bytes.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "$MM/DD/YY(1";
    SimpleRegex layout("\\$MM/DD/YY([-\\+]?[0-9]+)\\$");
    std::size_t start = 0, length = 0;
    EXPECT_EQ(layout.Find(text, 0, start, length), 0);
    text += ")$";
    ASSERT_EQ(layout.Find(text, 0, start, length), 1);
    EXPECT_EQ(start, text.size() - 13);
}

}  // namespace
