/*
 * ParseCheckList splits a text into entries and turns each into a path or disk-space check held by
 * a CheckList, which owns, grows and clears them. Parsed runs the parser, copies each check's
 * kind, text and number into Expected records and checks along the way that the kind agrees with
 * the class. ExpectList compares those records and the parse result, which is 1 when at least one
 * check was made and 0 otherwise. The allocation tests route the platform's allocationFails hook
 * through a counter to refuse chosen allocations.
 */
#include "launch/distcheckpathwrapper.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "check_folders.h"
#include "host/platform.h"

namespace {

// A plain copy of what one parsed check reports, compared field by field.
struct Expected {
    int kind;
    std::string text;
    int number;
};

// Short names keep the case tables readable.
const int P = DistCheck::kPathKind;
const int D = DistCheck::kDiskSpaceKind;

// The parse result is handed back only when the caller asks for it.
std::vector<Expected> Parsed(const std::string& value, int* result = nullptr) {
    CheckList list;
    int parsed = ParseCheckList(value, list, TestCheckFolders());
    if (result) *result = parsed;
    std::vector<Expected> out;
    for (unsigned i = 0; i < list.Count(); ++i) {
        DistCheck& check = list.At(i);
        // The kind field and the class must agree: the loops rely on the class alone.
        bool isDisk = dynamic_cast<DiskSpaceCheck*>(&check) != nullptr;
        bool isPath = dynamic_cast<PathCheck*>(&check) != nullptr;
        // A disk-space kind must be a DiskSpaceCheck, and any other kind must be a PathCheck.
        EXPECT_TRUE(check.KindOf() == D ? isDisk : isPath) << value;
        out.push_back({check.KindOf(), check.Text(), check.Number()});
    }
    return out;
}

void ExpectList(const std::string& value, const std::vector<Expected>& expected) {
    int result = -1;
    std::vector<Expected> got = Parsed(value, &result);
    // The result must be 1 exactly when the list is expected to hold something.
    EXPECT_EQ(result, expected.empty() ? 0 : 1) << "value <" << value << ">";
    // Stops the test before the loop indexes lists of different sizes.
    ASSERT_EQ(got.size(), expected.size()) << "value <" << value << ">";
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, expected[i].kind) << "value <" << value << "> entry " << i;
        EXPECT_EQ(got[i].text, expected[i].text) << "value <" << value << "> entry " << i;
        EXPECT_EQ(got[i].number, expected[i].number) << "value <" << value << "> entry " << i;
    }
}

TEST(ParseCheckList, SingleEntries) {
    // The whole entry is stripped of spaces at both ends and split at its first semicolon into
    // text and number. An absent number is -1 and one without digits is 0. \DRIVE_ in any case at
    // the very start makes a disk-space check of the rest. An entry whose text ends up empty makes
    // no check, and a space before the semicolon stays in the text.
    struct Case { const char* entry; std::vector<Expected> result; } cases[] = {
        {"C:\\Tools\\tool.exe", {{P, "C:\\Tools\\tool.exe", -1}}},
        {"$PROGFILES$\\Tool\\tool.exe;512", {{P, "$PROGFILES$\\Tool\\tool.exe", 512}}},
        {"\\DRIVE_C:;50", {{D, "C:", 50}}},
        {"\\drive_d:;5", {{D, "d:", 5}}},
        {"\\DrIvE_e:\\apps;7", {{D, "e:\\apps", 7}}},
        {"\\DRIVE_C:", {{D, "C:", -1}}},
        {"tool.ini;abc", {{P, "tool.ini", 0}}},
        {"tool.ini;", {{P, "tool.ini", -1}}},
        {"tool.ini ;7", {{P, "tool.ini ", 7}}},
        {";12", {}},
        {"\\DRIVE_;12", {}},
        {"\\DRIVE_", {}},
        {"   ", {}},
        {"", {}},
        // The prefix counts only at the very start of the stripped entry.
        {"C:\\DRIVE_C:;5", {{P, "C:\\DRIVE_C:", 5}}},
        {"x\\DRIVE_", {{P, "x\\DRIVE_", -1}}},
        {"   \\DRIVE_C:;5", {{D, "C:", 5}}},
        {"\\DRIV_C:", {{P, "\\DRIV_C:", -1}}},
        // Only spaces are stripped; tabs stay part of the text.
        {"  tool.ini  ", {{P, "tool.ini", -1}}},
        {"\ttool.ini\t", {{P, "\ttool.ini\t", -1}}},
        {"\t", {{P, "\t", -1}}},
        {"\t\\DRIVE_C:", {{P, "\t\\DRIVE_C:", -1}}},
        // A trailing blank after the semicolon is stripped first, so the number is absent.
        {"tool.ini; ", {{P, "tool.ini", -1}}},
    };
    for (const Case& c : cases) ExpectList(c.entry, c.result);
}

TEST(ParseCheckList, NumbersAreReadLikeAtoi) {
    // Leading blanks and a sign are read and reading stops at the first non-digit. Values out of
    // range clamp, so 99999999999 gives 2147483647.
    struct Case { const char* suffix; int number; } cases[] = {
        {"512", 512},   {"abc", 0},       {" 12", 12},      {"\t5", 5},
        {"+7", 7},      {"-3", -3},       {"-1", -1},       {"12abc", 12},
        {"1;2", 1},     {"0", 0},         {"-", 0},         {"007", 7},
        {"2147483647", INT_MAX},           {"-2147483648", INT_MIN},
        {"99999999999", INT_MAX},          {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        // The same suffixes are checked for both kinds of entry.
        ExpectList(std::string("a.txt;") + c.suffix, {{P, "a.txt", c.number}});
        ExpectList(std::string("\\DRIVE_C:;") + c.suffix, {{D, "C:", c.number}});
    }
}

TEST(ParseCheckList, SeparatorsAndRunsOfThem) {
    ExpectList("a,b", {{P, "a", -1}, {P, "b", -1}});
    ExpectList("a\nb", {{P, "a", -1}, {P, "b", -1}});
    ExpectList(",,a,,\n\n,b,\n", {{P, "a", -1}, {P, "b", -1}});
    ExpectList(",,,\n,", {});
    ExpectList(" , , ", {});
    // Traced: "a;1" is a path; " ;2 " strips to ";2", whose text is empty; "\DRIVE_;3" names no
    // drive; "\DRIVE_D:;4 " is drive D: with 4; "  c ;5" keeps the text "c ".
    ExpectList("a;1, ;2 ,\\DRIVE_;3,\\DRIVE_D:;4 ,  c ;5",
               {{P, "a", 1}, {D, "D:", 4}, {P, "c ", 5}});
    // A carriage return is no separator: it stays in the text.
    ExpectList("a\r\nb", {{P, "a\r", -1}, {P, "b", -1}});
    // The semicolon belongs to its entry only.
    ExpectList("a;5,b", {{P, "a", 5}, {P, "b", -1}});
}

TEST(ParseCheckList, TheEntryDecidesTheKindNotTheKey) {
    ExpectList("$PROGFILES$\\Tool\\tool.exe;512,\\DRIVE_C:;50,tool.ini",
               {{P, "$PROGFILES$\\Tool\\tool.exe", 512}, {D, "C:", 50}, {P, "tool.ini", -1}});
}

// A new parse replaces the old list, and a parse that makes nothing leaves it empty.
TEST(ParseCheckList, ClearsTheListFirst) {
    CheckList list;
    ASSERT_EQ(ParseCheckList("a,b,c", list, TestCheckFolders()), 1);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(ParseCheckList("d", list, TestCheckFolders()), 1);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.At(0).Text(), "d");
    EXPECT_EQ(ParseCheckList(";1,,", list, TestCheckFolders()), 0);
    EXPECT_EQ(list.Count(), 0u);
}

// A check whose destruction is counted, to see who deletes what.
int g_destroyed = 0;
// Counts its destructions through the virtual destructor, so a test sees when the list deletes its
// checks.
struct CountedCheck : DistCheck {
    explicit CountedCheck(int n) : DistCheck("x", n, kPathKind) {}
    ~CountedCheck() override { ++g_destroyed; }
};

// Room starts at 64 and grows by 64 only when an append finds it full: 64 checks still fit, the
// 65th makes 128 and 129 checks need 192. Clear destroys each check and shrinks the room back to
// 64.
TEST(CheckList, GrowsBy64AndClearGivesTheRoomBack) {
    CheckList list;
    EXPECT_EQ(list.Room(), 64u);
    g_destroyed = 0;
    for (int i = 0; i < 64; ++i) ASSERT_EQ(list.Append(std::make_unique<CountedCheck>(i)), 1);
    EXPECT_EQ(list.Room(), 64u);
    list.Append(std::make_unique<CountedCheck>(64));
    EXPECT_EQ(list.Room(), 128u);
    for (int i = 65; i < 129; ++i) list.Append(std::make_unique<CountedCheck>(i));
    EXPECT_EQ(list.Room(), 192u);
    ASSERT_EQ(list.Count(), 129u);
    // Checks keep the order they were appended in.
    for (unsigned i = 0; i < list.Count(); ++i) ASSERT_EQ(list.At(i).Number(), int(i));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Room(), 64u);
    EXPECT_EQ(g_destroyed, 129);
}

TEST(CheckList, OwnsItsChecksAndRefusesNull) {
    g_destroyed = 0;
    {
        CheckList list;
        list.Append(std::make_unique<CountedCheck>(1));
        // A null check is refused with 0 and not counted.
        EXPECT_EQ(list.Append(nullptr), 0);
        EXPECT_EQ(list.Count(), 1u);
        list.Append(std::make_unique<CountedCheck>(2));
        list.Clear();
        EXPECT_EQ(g_destroyed, 2);
        EXPECT_EQ(list.Room(), 64u);
        list.Append(std::make_unique<CountedCheck>(3));
    }
    // Destroying the list deletes the check still in it.
    EXPECT_EQ(g_destroyed, 3);
}

// Allocation is refused for the calls whose numbers (from 1) are in g_refused.
std::vector<int> g_refused;
int g_allocations = 0;
// Answers 1, meaning refuse, when this call's number is listed in g_refused.
int RefuseSome() {
    ++g_allocations;
    for (int n : g_refused)
        if (n == g_allocations) return 1;
    return 0;
}

class ParseAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_allocations = 0;
        ThePlatform().allocationFails = RefuseSome;
    }
    void TearDown() override { ResetPlatform(); }
};

// Here each entry makes one allocation call, so refusing call 2 drops only the disk-space entry
// and the others stay in order.
TEST_F(ParseAllocationTest, AnEntryWhoseCheckCannotBeMadeIsSkipped) {
    g_refused = {2};
    ExpectList("a;1,\\DRIVE_C:;2,c;3", {{P, "a", 1}, {P, "c", 3}});
    EXPECT_EQ(g_allocations, 3);
    g_allocations = 0;
    g_refused = {1, 3};
    ExpectList("a;1,\\DRIVE_C:;2,c;3", {{D, "C:", 2}});
    g_allocations = 0;
    g_refused = {1};
    // Nothing could be made: the list is empty and the result 0.
    ExpectList("only", {});  // nothing could be made: the list is empty and the result 0
}

}  // namespace
