// The date and time macros on a fixed clock: every offset layout and their order, offsets as
// strtol reads them, dates across month, year and leap-day ends, shared dollar signs,
// malformed forms, every fixed token and their order, and how often the clock is read.
#include "tokenize/datemacros.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "host/platform.h"
#include "tokenize/simpletokenize.h"

namespace {

// The time FixedNow starts from; SetNow rebuilds it from a zeroed tm.
std::tm g_now;
// Counts every clock read, so tests can assert how many reads an expansion makes; SetUp sets it
// back to 0.
int g_clockReads = 0;
int g_daysPerRead = 0;  // a clock that moves on by this many days at every read

// Returns g_now moved on by reads × g_daysPerRead days, then counts the read. With one day per
// read, the first read gives 21 Aug and the second gives 22 Aug.
std::tm FixedNow() {
    std::tm now = g_now;
    now.tm_mday += g_clockReads * g_daysPerRead;  // normalised by the reader, as mktime would
    ++g_clockReads;
    return now;
}

// Each test starts at 21 Aug 2007, 14:05, with a still clock installed as the platform's local
// time; TearDown restores the platform.
class DateMacrosTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetNow(2007, 8, 21, 14, 5);
        g_clockReads = 0;
        g_daysPerRead = 0;
        ThePlatform().localNow = FixedNow;
    }
    void TearDown() override { ResetPlatform(); }

    // Month and year are given as on a calendar, because tm counts months from 0 and years from
    // 1900. Fields not set stay zero, so seconds are 0.
    static void SetNow(int year, int month, int day, int hour = 14, int minute = 5) {
        g_now = std::tm{};
        g_now.tm_year = year - 1900;
        g_now.tm_mon = month - 1;
        g_now.tm_mday = day;
        g_now.tm_hour = hour;
        g_now.tm_min = minute;
    }
    // Offset expands only the offset date tokens, Fixed only the fixed date and time tokens, and
    // Expanded runs the full macro pass with the default tables.
    static std::string Offset(std::string text) {
        ExpandOffsetDateMacros(text);
        return text;
    }
    // limit caps how many fixed tokens are replaced; the default of 1000 is far above the token
    // count of any text here.
    static std::string Fixed(std::string text, unsigned limit = 1000) {
        ExpandDateTimeMacros(text, limit);
        return text;
    }
    static std::string Expanded(std::string text) {
        ExpandMacros(text, MacroTable(), 1000, FolderMacroValues());
        return text;
    }
};

TEST_F(DateMacrosTest, EveryLayoutInItsOrder) {
    struct Row { const char* token; const char* expected; } rows[] = {
        {"$MM/DD/YY(0)$", "08/21/07"},       {"$MM-DD-YY(0)$", "08-21-07"},
        {"$MMDDYY(0)$", "082107"},           {"$MM/DD/YYYY(0)$", "08/21/2007"},
        {"$MM-DD-YYYY(0)$", "08-21-2007"},   {"$MMDDYYYY(0)$", "08212007"},
        {"$DD/MM/YY(0)$", "21/08/07"},       {"$DD-MM-YY(0)$", "21-08-07"},
        {"$DDMMYY(0)$", "210807"},           {"$DD/MM/YYYY(0)$", "21/08/2007"},
        {"$DD-MM-YYYY(0)$", "21-08-2007"},   {"$DDMMYYYY(0)$", "21082007"},
        {"$DD/MMM/YY(0)$", "21/Aug/07"},     {"$DD-MMM-YY(0)$", "21-Aug-07"},
        {"$DDMMMYY(0)$", "21Aug07"},         {"$DD-MMM-YYYY(0)$", "21-Aug-2007"},
        {"$DD/MMM/YYYY(0)$", "21/Aug/2007"}, {"$DDMMMYYYY(0)$", "21Aug2007"},
        {"$YYYY-MM-DD(0)$", "2007-08-21"},   {"$YYYY/MM/DD(0)$", "2007/08/21"},
        {"$YYYYMMDD(0)$", "20070821"},
    };
    // The rows must match kOffsetDateLayouts entry for entry, so a layout added to the table fails
    // here until it gets a row. The table order is also the order in which the layouts are
    // applied.
    ASSERT_EQ(sizeof rows / sizeof rows[0], kOffsetDateLayoutCount);
    for (std::size_t i = 0; i < kOffsetDateLayoutCount; ++i) {
        EXPECT_EQ(std::string("$") + kOffsetDateLayouts[i].name + "(0)$", rows[i].token) << i;
        EXPECT_EQ(Offset(rows[i].token), rows[i].expected) << rows[i].token;
        // Wrapping the token in angle brackets checks that the full pass gives the same date and
        // leaves the surrounding text alone.
        EXPECT_EQ(Expanded(std::string("<") + rows[i].token + ">"),
                  std::string("<") + rows[i].expected + ">")
            << rows[i].token;
    }
}

TEST_F(DateMacrosTest, AcrossMonthYearAndLeapDayEnds) {
    SetNow(2007, 12, 30);
    // 30 Dec 2007 + 3 days crosses into 2 Jan 2008. The next rows step back from 1 Mar across the
    // leap day of 2008 and the plain 28 Feb of 2007.
    EXPECT_EQ(Offset("$MM/DD/YY(+3)$"), "01/02/08");
    SetNow(2008, 3, 1);
    EXPECT_EQ(Offset("$DD-MMM-YYYY(-1)$"), "29-Feb-2008");
    SetNow(2007, 3, 1);
    EXPECT_EQ(Offset("$DD-MMM-YYYY(-1)$"), "28-Feb-2007");
    SetNow(2007, 1, 31);
    EXPECT_EQ(Offset("$YYYY-MM-DD(+1)$"), "2007-02-01");
}

TEST_F(DateMacrosTest, ZeroSignsAndLeadingZeros) {
    EXPECT_EQ(Offset("$YYYYMMDD(0)$ $YYYYMMDD(+0)$ $YYYYMMDD(-0)$"), "20070821 20070821 20070821");
    // 007 is read as decimal 7, not octal: 21 Aug + 7 days gives 28 Aug.
    EXPECT_EQ(Offset("$DDMMYY(007)$"), "280807");
}

TEST_F(DateMacrosTest, TwoTokensOfOneLayoutGetTheirOwnDates) {
    // Each token gets its own offset: 21 + 1 = 22 and 21 + 2 = 23.
    EXPECT_EQ(Offset("C:\\$DD/MM/YY(1)$\\$DD/MM/YY(2)$"), "C:\\22/08/07\\23/08/07");
}

TEST_F(DateMacrosTest, SharedDollarGoesToTheLayoutFoundFirst) {
    // MMDDYY (order 3) comes before DDMMYY (order 9), wherever they stand in the text.
    EXPECT_EQ(Offset("$MMDDYY(1)$DDMMYY(2)$"), "082207DDMMYY(2)$");
    // Here the MMDDYY token is matched first and takes the shared dollar, leaving DDMMYY(1)
    // without its closing one. Its offset of 2 gives 23 Aug, written as 082307.
    EXPECT_EQ(Offset("$DDMMYY(1)$MMDDYY(2)$"), "$DDMMYY(1)082307");
    // Within one layout, left to right.
    EXPECT_EQ(Offset("$MMDDYY(1)$MMDDYY(2)$"), "082207MMDDYY(2)$");
}

TEST_F(DateMacrosTest, MalformedFormsAreLeftAlone) {
    for (const char* text : {"$MM/DD/YY+3$", "$MM/DD/YY( 3)$", "$MM/DD/YY()$", "$MM/DD/YY(+)$",
                             "$MM/DD/YY(3 )$", "$MM/DD/YY(3)", "MM/DD/YY(3)$", "$dd/mm/yy(1)$",
                             "$YYYYMMDD(1.5)$"}) {
        // Spaces, empty or lone signs, a missing dollar, lower case and a fraction all fail the
        // layout pattern, so the text stays as written under both expansions.
        EXPECT_EQ(Offset(text), text);
        EXPECT_EQ(Expanded(text), text);
    }
}

TEST_F(DateMacrosTest, AnOffsetLessFormLosesItsFrontToAFixedToken) {
    EXPECT_EQ(Offset("$MMDDYYYY$"), "$MMDDYYYY$");
    // Without parentheses no offset layout matches, but the full pass reads "$MMDDYY" as a fixed
    // token, leaving "YY$" behind.
    EXPECT_EQ(Expanded("$MMDDYYYY$"), "082107YY$");
}

TEST_F(DateMacrosTest, OffsetsAreReadAsStrtolReadsThem) {
    EXPECT_EQ(OffsetOfToken("$DDMMYY(007)$"), 7);
    EXPECT_EQ(OffsetOfToken("$DDMMYY(+12)$"), 12);
    EXPECT_EQ(OffsetOfToken("$DDMMYY(-0)$"), 0);
    // Values beyond the 32-bit range clamp to INT32_MIN or INT32_MAX instead of wrapping.
    EXPECT_EQ(OffsetOfToken("$DDMMYY(-2147483648)$"), INT32_MIN);
    EXPECT_EQ(OffsetOfToken("$DDMMYY(2147483648)$"), INT32_MAX);
    EXPECT_EQ(OffsetOfToken("$DDMMYY(99999999999999999999999)$"), INT32_MAX);
    EXPECT_EQ(OffsetOfToken("$DDMMYY(-99999999999999999999999)$"), INT32_MIN);
}

TEST_F(DateMacrosTest, HugeOffsetsStopAtTheEndsOfFourDigitYears) {
    // Dates clamp to the range from 1 Jan 1000 to 31 Dec 9999, so the year always has four digits.
    EXPECT_EQ(Offset("$YYYYMMDD(2919150)$"), "99991231");  // exactly the last day
    EXPECT_EQ(Offset("$YYYYMMDD(2147483647)$"), "99991231");
    EXPECT_EQ(Offset("$DD-MMM-YYYY(99999999999999999999)$"), "31-Dec-9999");
    // Far dates inside the range are exact; YY shows only the last two digits, 83 of 7483.
    EXPECT_EQ(Offset("$MM/DD/YY(+2000000)$"), "06/14/83");  // 14 Jun 7483, exact
    EXPECT_EQ(Offset("$YYYYMMDD(-368031)$"), "10000101");   // exactly the first day
    EXPECT_EQ(Offset("$YYYYMMDD(-2147483648)$"), "10000101");
    // A huge negative offset clamps to 1 Jan 1000, whose YY form is 00.
    EXPECT_EQ(Offset("$DD/MMM/YY(-99999999999999999999)$"), "01/Jan/00");
}

TEST_F(DateMacrosTest, TheClockIsReadOncePerOffsetToken) {
    g_daysPerRead = 1;  // every read is one day later
    // Layout by layout: DDMMYY (order 9) is read first, then the two YYYYMMDD (the last).
    EXPECT_EQ(Offset("$YYYYMMDD(0)$ $YYYYMMDD(0)$ $DDMMYY(0)$"), "20070822 20070823 210807");
    EXPECT_EQ(g_clockReads, 3);
}

TEST_F(DateMacrosTest, TheClockIsReadOncePerCallForTheFixedTokens) {
    g_daysPerRead = 1;
    // All fixed tokens in one call share a single read, so both $DD$ give 21 even though the clock
    // moves.
    EXPECT_EQ(Fixed("$DD$ $DD$ $MM$ $TIME$"), "21 21 08 14:05");
    EXPECT_EQ(g_clockReads, 1);
    // The clock is read even when the text holds no token.
    EXPECT_EQ(Fixed("no tokens"), "no tokens");
    EXPECT_EQ(g_clockReads, 2);
}

TEST_F(DateMacrosTest, ReplaceOffsetDatesWithAPatternText) {
    std::string text = "a$YYYYMMDD(1)$b$YYYYMMDD(-1)$";
    // ReplaceOffsetDates takes a pattern, a writer and a separator: 21 Aug ± 1 day gives
    // 2007.08.22 and 2007.08.20.
    ReplaceOffsetDates(text, "\\$YYYYMMDD([-\\+]?[0-9]+)\\$", WriteYyyyMonthDay, ".");
    EXPECT_EQ(text, "a2007.08.22b2007.08.20");
}

TEST_F(DateMacrosTest, OnlyTheLayoutAppliedLeavesNoToken) {
    // Restarting from the start, one layout's loop leaves none of its tokens, even those that
    // its own replacements complete (the inner date 082107 becomes the outer offset)...
    EXPECT_EQ(Offset("$MMDDYY($MMDDYY(0)$)$"), "060932");  // 21 Aug 2007 + 82107 days
    // ...but a later layout may complete a token of an earlier one, which then stays.
    EXPECT_EQ(Offset("$MMDDYY($YYYYMMDD(0)$)$"), "$MMDDYY(20070821)$");
}

TEST_F(DateMacrosTest, EveryFixedTokenInItsOrder) {
    struct Row { const char* token; const char* expected; } rows[] = {
        {"$DATE$", "21-August-2007"}, {"$DATE", "21-August-2007"}, {"$TIME$", "14:05"},
        {"$TIME", "14:05"},           {"$DDMMYY$", "210807"},      {"$DDMMYY", "210807"},
        {"$MMDDYY$", "082107"},       {"$MMDDYY", "082107"},       {"$YYMMDD$", "070821"},
        {"$YYMMDD", "070821"},        {"$HOUR$", "14"},            {"$MINUTE$", "05"},
        {"$YYYY$", "2007"},           {"$YY$", "07"},              {"$MONTH$", "August"},
        {"$MMM$", "Aug"},             {"$MM$", "08"},              {"$DD$", "21"},
    };
    // The rows are the table, entry for entry: a token added to the table fails here until it
    // gets its row.
    ASSERT_EQ(sizeof rows / sizeof rows[0], kFixedDateTokenCount);
    // Comparing the token strings checks that the rows follow the table's order.
    for (std::size_t i = 0; i < kFixedDateTokenCount; ++i)
        EXPECT_STREQ(kFixedDateTokens[i].token, rows[i].token) << i;
    // Brackets around each token check that the replacement leaves its neighbours untouched.
    for (const Row& row : rows) EXPECT_EQ(Fixed(std::string("[") + row.token + "]"),
                                          std::string("[") + row.expected + "]") << row.token;
}

TEST_F(DateMacrosTest, FormsWithoutTheClosingDollarMatchAnyFollowingText) {
    // "$TIME" matches the front of "$TIMEOUT", leaving "OUT". Likewise, "$DATE" takes the front of
    // "$DATES" and leaves "S".
    EXPECT_EQ(Fixed("$TIMEOUT"), "14:05OUT");
    EXPECT_EQ(Fixed("$DATE$ $DATES"), "21-August-2007 21-August-2007S");
}

TEST_F(DateMacrosTest, DayWithoutLeadingZeroInDateOnly) {
    SetNow(2007, 8, 1);
    // $DATE$ writes the day without padding, while $DD$ pads it to two digits.
    EXPECT_EQ(Fixed("$DATE$ $DD$"), "1-August-2007 01");
}

TEST_F(DateMacrosTest, HoursAndMinutesWithLeadingZeros) {
    SetNow(2007, 8, 21, 9, 5);
    // 9:05 gives 09:05, and midnight gives 00 and 00:00.
    EXPECT_EQ(Fixed("$TIME$ $HOUR$ $MINUTE$"), "09:05 09 05");
    SetNow(2007, 8, 21, 0, 0);
    EXPECT_EQ(Fixed("$HOUR$ $TIME$"), "00 00:00");
}

TEST_F(DateMacrosTest, LowerCaseTokensStay) {
    // Matching is case-sensitive, so lower-case forms survive the full pass.
    EXPECT_EQ(Expanded("$date$ $dd/mm/yy(1)$ $time$"), "$date$ $dd/mm/yy(1)$ $time$");
}

TEST_F(DateMacrosTest, FixedTokensObeyTheLimit) {
    // With a limit of 2, only the first two tokens, left to right, are replaced.
    EXPECT_EQ(Fixed("$DD$$DD$$DD$", 2), "2121$DD$");
}

TEST_F(DateMacrosTest, MonthNamesAreEnglishWhateverTheLocale) {
    // The current locale is saved and restored after the checks. The checks run whether or not the
    // French locale could be set, and the skip comes last so that the restore always happens
    // first.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    bool french = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    SetNow(2007, 2, 3);
    EXPECT_EQ(Fixed("$MONTH$ $MMM$ $DATE$"), "February Feb 3-February-2007");
    EXPECT_EQ(Offset("$DD-MMM-YY(0)$"), "03-Feb-07");
    std::setlocale(LC_ALL, saved.c_str());
    if (!french) GTEST_SKIP() << "no fr_FR.UTF-8 locale here; checked in the C locale only";
}

// Day 15 with offset 0 stays inside each month; the offset layout and the fixed $MMM$ token must
// give the same abbreviation.
TEST_F(DateMacrosTest, EveryMonthAbbreviation) {
    const char* expected[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month) {
        SetNow(2007, month, 15);
        EXPECT_EQ(Offset("$DDMMMYY(0)$"), std::string("15") + expected[month - 1] + "07");
        EXPECT_EQ(Fixed("$MMM$"), expected[month - 1]);
    }
}

}  // namespace
