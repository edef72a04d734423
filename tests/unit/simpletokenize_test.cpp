// The macro engine and driver and the program folder tokens: the
// limit, the restart from the start, table order, unequal lists, the empty token, letter case,
// and the fixed order of the four steps of ExpandMacros.
#include "tokenize/simpletokenize.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fake_module_path.h"
#include "host/platform.h"

namespace {

// AddMacro takes the token first, then the table, then the value; entries keep the order of the
// pairs, which decides what later entries see.
MacroTable TableOf(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    MacroTable table;
    for (const auto& pair : pairs) AddMacro(pair.first, table, pair.second);
    return table;
}

// The text is taken by value and returned after substitution, while the return code is checked on
// the side: 1 normally, 0 where a test expects the table to be refused.
std::string Substituted(std::string text, const MacroTable& table, unsigned limit,
                        int expectedResult = 1) {
    EXPECT_EQ(SubstituteMacros(text, table, limit), expectedResult) << text;
    return text;
}

TEST(MacroTable, ReservesRoomFor64AndGrowsBy64) {
    MacroTable table;
    EXPECT_GE(table.tokens.capacity(), 64u);
    EXPECT_GE(table.values.capacity(), 64u);
    // 65 adds pass the 64 reserved slots once, and the capacity is checked to be exactly 128, one
    // step of 64.
    for (int i = 0; i < 65; ++i) AddMacro("$T$", table, "v");
    EXPECT_EQ(table.tokens.size(), 65u);
    EXPECT_EQ(table.values.size(), 65u);
    EXPECT_EQ(table.tokens.capacity(), 128u);
}

TEST(AddMacro, CopiesTheTexts) {
    char token[] = "$A$", value[] = "one";
    MacroTable table;
    AddMacro(token, table, value);
    std::strcpy(token, "$B$");
    std::strcpy(value, "two");
    ASSERT_EQ(table.tokens.size(), 1u);
    EXPECT_EQ(table.tokens[0], "$A$");
    EXPECT_EQ(table.values[0], "one");
}

TEST(SubstituteMacros, ReplacesEveryOccurrenceLeftmostFirst) {
    EXPECT_EQ(Substituted("$A$-$A$-$B$", TableOf({{"$A$", "x"}, {"$B$", "y"}}), 1000), "x-x-y");
}

TEST(SubstituteMacros, TextWithoutDollarIsLeftAloneEvenWithUnequalLists) {
    MacroTable table = TableOf({{"A", "b"}});
    // Dropping a value leaves one token without a partner; because "AAA" has no '$', the table is
    // never looked at and the call still returns 1.
    table.values.pop_back();
    EXPECT_EQ(Substituted("AAA", table, 1000, 1), "AAA");
}

TEST(SubstituteMacros, UnequalListsRefuseATextWithADollar) {
    MacroTable table = TableOf({{"$A$", "x"}});
    table.tokens.push_back("$B$");
    EXPECT_EQ(Substituted("$A$ $B$", table, 1000, 0), "$A$ $B$");
}

TEST(SubstituteMacros, LetterCaseCounts) {
    EXPECT_EQ(Substituted("$date$ $Date$ $DATE$", TableOf({{"$DATE$", "d"}}), 1000),
              "$date$ $Date$ d");
}

// The search restarts from the start after each replacement, so the value's own $A$ is found
// again: $A$ becomes x$A$, then xx$A$, then xxx$A$ after three replacements.
TEST(SubstituteMacros, SelfReferencingValueStopsAtTheLimit) {
    EXPECT_EQ(Substituted("$A$", TableOf({{"$A$", "x$A$"}}), 3), "xxx$A$");
    EXPECT_EQ(Substituted("$A$", TableOf({{"$A$", "x$A$"}}), 1), "x$A$");
}

TEST(SubstituteMacros, TableOrderDecidesWhatLaterEntriesSee) {
    EXPECT_EQ(Substituted("$A$", TableOf({{"$A$", "$B$"}, {"$B$", "b"}}), 1000), "b");
    // With $B$ first, it finds nothing; $A$ then brings in a $B$ that no later entry replaces.
    EXPECT_EQ(Substituted("$A$", TableOf({{"$B$", "b"}, {"$A$", "$B$"}}), 1000), "$B$");
}

// The first 1000 $T$ are replaced and the 1001st stays, yet both $U$ are still replaced, because
// each entry starts its own count.
TEST(SubstituteMacros, TheLimitCountsEachEntryOnItsOwn) {
    std::string text;
    for (int i = 0; i < 1001; ++i) text += "$T$";
    text += "$U$$U$";
    std::string expected(1000, 'v');
    expected += "$T$uu";
    EXPECT_EQ(Substituted(text, TableOf({{"$T$", "v"}, {"$U$", "u"}}), 1000), expected);
}

TEST(SubstituteMacros, LimitZeroReplacesNothing) {
    EXPECT_EQ(Substituted("$A$", TableOf({{"$A$", "x"}}), 0), "$A$");
}

TEST(SubstituteMacros, EmptyTokenIsFoundAtTheStart) {
    // An empty token matches at position 0 every time, so each of the three allowed replacements
    // puts one more "<>" at the front.
    EXPECT_EQ(Substituted("a$b", TableOf({{"", "<>"}}), 3), "<><><>a$b");
}

TEST(SubstituteMacros, TheDollarTestIsMadeOnceOnEntry) {
    // The first entry removes the only '$'; the second entry still runs.
    EXPECT_EQ(Substituted("$A", TableOf({{"$A", "b"}, {"b", "c"}}), 1000), "c");
}

TEST(SubstituteMacros, EmptyTableAndEmptyText) {
    EXPECT_EQ(Substituted("$A$", MacroTable(), 1000), "$A$");
    // An empty text has no '$', so even an empty token adds nothing.
    EXPECT_EQ(Substituted("", TableOf({{"", "x"}}), 1000), "");
}

// ExpandMacros and the folder tokens run on a fixed clock and a fixed executable path.
std::tm g_now;

// Installed as the platform's localNow in SetUp, so every date token reads the fixed time in
// g_now.
std::tm FixedNow() { return g_now; }

class ExpandTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = std::tm{};
        // tm_year counts from 1900 and tm_mon from 0, so 107 and 7 give the year 2007 and August.
        g_now.tm_year = 107;  // 21 Aug 2007, 14:05
        g_now.tm_mon = 7;
        g_now.tm_mday = 21;
        g_now.tm_hour = 14;
        g_now.tm_min = 5;
        ThePlatform().localNow = FixedNow;
        fakemodule::Install("C:\\Program Files\\Kit\\SETUP.EXE");
    }
    // ResetPlatform undoes the clock and any other hooks a test installs, such as the counting
    // ones below.
    void TearDown() override { ResetPlatform(); }

    static std::string Expanded(std::string text, const MacroTable& table = MacroTable(),
                                unsigned limit = 1000) {
        ExpandMacros(text, table, limit);
        return text;
    }
};

TEST_F(ExpandTest, FolderTokensInShortAndLongForm) {
    std::string text = "$INSDIR$|$INSDIRLONG$|$insdir$";
    ExpandFolderMacros(text, 1000);
    EXPECT_EQ(text, "C:\\PROGRA~1\\Kit|C:\\Program Files\\Kit|$insdir$");
}

// A root folder gives "C:" with no trailing backslash, so "$INSDIR$\\DATA" becomes "C:\\DATA".
TEST_F(ExpandTest, FolderTokensInARootFolderGiveTheDriveAlone) {
    fakemodule::path = "C:\\SETUP.EXE";
    std::string text = "$INSDIR$\\DATA;$INSDIRLONG$";
    ExpandFolderMacros(text, 1000);
    EXPECT_EQ(text, "C:\\DATA;C:");
}

int g_moduleReads = 0;
int g_shortQueries = 0;
// These wrap the fake module hooks and count each call, so a test can see which platform lookups a
// text causes.
unsigned CountingModule(char* buffer, unsigned size) {
    ++g_moduleReads;
    return fakemodule::ModuleFileName(buffer, size);
}
unsigned CountingShortPath(const char* path, char* buffer, unsigned size) {
    ++g_shortQueries;
    return fakemodule::ShortPathName(path, buffer, size);
}

TEST_F(ExpandTest, FolderLookupsOnlyForTheTokensInTheText) {
    ThePlatform().getModuleFileName = CountingModule;
    ThePlatform().getShortPathName = CountingShortPath;
    struct Case { const char* text; int moduleReads, shortQueries; const char* expanded; };
    const Case cases[] = {
        {"C:\\Tools\\tool.exe", 0, 0, "C:\\Tools\\tool.exe"},
        {"$X$", 0, 0, "$X$"},
        {"$PROGFILES$\\log$YYYY$.txt", 0, 0, "$PROGFILES$\\log$YYYY$.txt"},
        {"$INSDIR", 0, 0, "$INSDIR"},
        {"$insdir$", 0, 0, "$insdir$"},
        // Afresh on every call: both forms for $INSDIR$, the long form alone for $INSDIRLONG$.
        {"$INSDIR$\\a", 2, 1, "C:\\PROGRA~1\\Kit\\a"},
        {"$INSDIRLONG$\\a", 1, 0, "C:\\Program Files\\Kit\\a"},
        {"$INSDIRLONG$|$INSDIR$", 2, 1, "C:\\Program Files\\Kit|C:\\PROGRA~1\\Kit"},
    };
    for (const Case& c : cases) {
        // Each text is expanded twice with the counters reset in between, which shows that the
        // lookups are made afresh on every call.
        for (int call = 0; call < 2; ++call) {
            g_moduleReads = g_shortQueries = 0;
            std::string text = c.text;
            ExpandFolderMacros(text, 1000);
            EXPECT_EQ(g_moduleReads, c.moduleReads) << c.text;
            EXPECT_EQ(g_shortQueries, c.shortQueries) << c.text;
            EXPECT_EQ(text, c.expanded) << c.text;
        }
    }
}

TEST_F(ExpandTest, AShortFolderThatCompletesALongTokenIsReplacedAsBefore) {
    // $INSDIR$ goes in first, so a short folder ending in "$INSDIR" followed by "LONG$" in
    // the text makes a $INSDIRLONG$ that the second pair then replaces.
    fakemodule::path = "C:\\$INSDIR\\SETUP.EXE";
    std::string text = "$INSDIR$LONG$";
    ExpandFolderMacros(text, 1000);
    EXPECT_EQ(text, "C:\\C:\\$INSDIR");
}

TEST_F(ExpandTest, FolderTokensObeyTheLimit) {
    std::string text = "$INSDIR$ $INSDIR$";
    ExpandFolderMacros(text, 1);
    // With limit 1, only the first $INSDIR$ is replaced.
    EXPECT_EQ(text, "C:\\PROGRA~1\\Kit $INSDIR$");
}

TEST_F(ExpandTest, AllFamiliesInOnePath) {
    MacroTable table = TableOf({{"$PROGFILES$", "C:\\Program Files"}});
    // $YYYYMMDD(-1)$ is the day before the fixed date, 20070820.
    EXPECT_EQ(Expanded("$INSDIR$\\DATA\\$PROGFILES$\\$YYYYMMDD(-1)$_$DATE$_$TIME$.log", table),
              "C:\\PROGRA~1\\Kit\\DATA\\C:\\Program Files\\20070820_21-August-2007_14:05.log");
}

TEST_F(ExpandTest, OffsetFormsGoBeforeTheFixedForms) {
    // Step 2 alone would eat the front of the offset form: $DDMMYY is a fixed token.
    EXPECT_EQ(Expanded("$DDMMYY(+1)$"), "220807");
    std::string text = "$DDMMYY(+1)$";
    ExpandDateTimeMacros(text, 1000);
    EXPECT_EQ(text, "210807(+1)$");
}

TEST_F(ExpandTest, AValueOfALaterStepIsNotSeenByAnEarlierOne) {
    MacroTable table = TableOf({{"$PROGFILES$", "C:\\$DATE$\\$INSDIR$"}});
    // The table's value stays as written: neither the date step nor the folder step sees it.
    EXPECT_EQ(Expanded("$PROGFILES$", table), "C:\\$DATE$\\$INSDIR$");
}

TEST_F(ExpandTest, AValueOfAnEarlierStepIsSeenByTheLaterOnes) {
    fakemodule::path = "C:\\$TAG$\\SETUP.EXE";
    MacroTable table = TableOf({{"$TAG$", "tagged"}});
    EXPECT_EQ(Expanded("$INSDIRLONG$", table), "C:\\tagged");
}

TEST_F(ExpandTest, TheCallersLimitAppliesToItsTableOnly) {
    MacroTable table = TableOf({{"$A$", "a"}});
    // Limit 1 lets $A$ be replaced once, while both $DD$ are replaced, so the date steps do not
    // use the caller's limit.
    EXPECT_EQ(Expanded("$A$$A$ $DD$ $DD$", table, 1), "a$A$ 21 21");
}

TEST_F(ExpandTest, ProgFilesOnlyInCapitals) {
    MacroTable table = TableOf({{"$PROGFILES$", "C:\\Program Files"}});
    EXPECT_EQ(Expanded("$progfiles$\\x", table), "$progfiles$\\x");
}

TEST_F(ExpandTest, TextWithoutTokensIsUnchanged) {
    EXPECT_EQ(Expanded("C:\\Tools\\tool.exe"), "C:\\Tools\\tool.exe");
    EXPECT_EQ(Expanded(""), "");
}

}  // namespace
