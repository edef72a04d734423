// Day arithmetic of the date macros: the civil conversions against a day-by-day walk over the
// whole range of four-digit years, mktime-like normalisation of a struct tm, the range ends, and
// the English month names and abbreviations.
#include "tokenize/calendar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Reference month lengths from the Gregorian leap rule, kept apart from the code under test: 1900
// is not a leap year, 2000 is; month must lie in 1 to 12.
unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

void ExpectDate(const CivilDate& date, std::int64_t year, unsigned month, unsigned day) {
    EXPECT_EQ(date.year, year);
    EXPECT_EQ(date.month, month);
    EXPECT_EQ(date.day, day);
}

// Day numbers count from 1970-01-01 as day 0, earlier days being negative; 2000-03-01 is day
// 11017.
TEST(Calendar, KnownDayNumbers) {
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(DaysFromCivil(1000, 1, 1), -354285);
    EXPECT_EQ(DaysFromCivil(9999, 12, 31), 2932896);
}

// Counts one number per day from 1000-01-01 through 9999-12-31 and needs both conversions to agree
// on every day; ASSERT stops at the first mismatch instead of reporting the rest of the walk, and
// the count's end must match the last day's own number.
TEST(Calendar, DayByDayWalkOverFourDigitYears) {
    std::int64_t number = DaysFromCivil(1000, 1, 1);
    for (std::int64_t year = 1000; year <= 9999; ++year)
        for (unsigned month = 1; month <= 12; ++month)
            for (unsigned day = 1; day <= DaysInMonth(year, month); ++day, ++number) {
                ASSERT_EQ(DaysFromCivil(year, month, day), number) << year << "-" << month << "-" << day;
                CivilDate back = CivilFromDays(number);
                ASSERT_TRUE(back.year == year && back.month == month && back.day == day) << number;
            }
    EXPECT_EQ(number - 1, DaysFromCivil(9999, 12, 31));
}

// Round trips must also hold about two million years either way, far past four-digit years.
TEST(Calendar, ConversionsHoldFarOutside) {
    for (std::int64_t number : {std::int64_t(-800000000), std::int64_t(-1), std::int64_t(800000000)}) {
        CivilDate date = CivilFromDays(number);
        EXPECT_EQ(DaysFromCivil(date.year, date.month, date.day), number);
    }
}

TEST(Calendar, AddDaysAcrossMonthYearAndLeapDay) {
    ExpectDate(AddDays({2007, 12, 30}, 3), 2008, 1, 2);
    ExpectDate(AddDays({2008, 3, 1}, -1), 2008, 2, 29);
    ExpectDate(AddDays({2007, 3, 1}, -1), 2007, 2, 28);
    ExpectDate(AddDays({1900, 2, 28}, 1), 1900, 3, 1);
    ExpectDate(AddDays({2000, 2, 28}, 1), 2000, 2, 29);
    // 2,000,000 days after 2007-08-21 lands in 7483 and 365,000 days before lands in 1008, both
    // still inside four-digit years.
    ExpectDate(AddDays({2007, 8, 21}, 2000000), 7483, 6, 14);
    ExpectDate(AddDays({2007, 8, 21}, -365000), 1008, 4, 20);
}

// AddDays holds its result to 1000-01-01 through 9999-12-31: 2919150 days reach the last day
// exactly and 368031 back reach the first, one more day stays there, and the 64-bit extremes clamp
// too.
TEST(Calendar, ResultsBeyondFourDigitYearsStopAtTheEnds) {
    ExpectDate(AddDays({2007, 8, 21}, 2919150), 9999, 12, 31);  // exactly the last day
    ExpectDate(AddDays({2007, 8, 21}, 2919151), 9999, 12, 31);
    ExpectDate(AddDays({2007, 8, 21}, INT32_MAX), 9999, 12, 31);
    ExpectDate(AddDays({2007, 8, 21}, -368031), 1000, 1, 1);  // exactly the first day
    ExpectDate(AddDays({2007, 8, 21}, -368032), 1000, 1, 1);
    ExpectDate(AddDays({2007, 8, 21}, INT32_MIN), 1000, 1, 1);
    ExpectDate(AddDays({2007, 8, 21}, INT64_MAX), 9999, 12, 31);
    ExpectDate(AddDays({2007, 8, 21}, INT64_MIN), 1000, 1, 1);
}

// Fields out of range carry like mktime: tm_mon counts from 0, so 12 becomes January of the next
// year, day 0 is the day before the month's 1st (tm_mon 2, day 0 gives 2007-02-28), and month -1
// is December of the year before.
TEST(Calendar, DateOfLocalTimeNormalisesLikeMktime) {
    std::tm local{};
    local.tm_year = 107;
    local.tm_mon = 7;
    local.tm_mday = 21;
    ExpectDate(DateOfLocalTime(local), 2007, 8, 21);
    local.tm_mon = 12;
    local.tm_mday = 1;
    ExpectDate(DateOfLocalTime(local), 2008, 1, 1);
    local.tm_mon = 2;
    local.tm_mday = 0;
    ExpectDate(DateOfLocalTime(local), 2007, 2, 28);
    local.tm_mon = -1;
    local.tm_mday = 31;
    ExpectDate(DateOfLocalTime(local), 2006, 12, 31);
    // DateOfLocalTime gives a year past 9999 unclamped; only AddDays, even by 0 days, holds it to
    // the last day.
    local.tm_year = INT_MAX;  // far beyond: no overflow, a date far in the future
    local.tm_mon = INT_MAX;
    local.tm_mday = INT_MAX;
    EXPECT_GT(DateOfLocalTime(local).year, 9999);
    ExpectDate(AddDays(DateOfLocalTime(local), 0), 9999, 12, 31);
}

TEST(Calendar, EnglishMonthNames) {
    EXPECT_STREQ(EnglishMonthName(1), "January");
    EXPECT_STREQ(EnglishMonthName(8), "August");
    EXPECT_STREQ(EnglishMonthName(12), "December");
    // Numbers outside 1 to 12 give an empty name.
    EXPECT_STREQ(EnglishMonthName(0), "");
    EXPECT_STREQ(EnglishMonthName(13), "");
}

TEST(Calendar, EnglishMonthAbbreviationsAreTheNamesFirstThreeLetters) {
    const char* const expected[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (unsigned month = 1; month <= 12; ++month) {
        EXPECT_STREQ(EnglishMonthAbbreviation(month), expected[month - 1]) << month;
        EXPECT_EQ(std::string(EnglishMonthName(month), 3), expected[month - 1]) << month;
    }
    EXPECT_STREQ(EnglishMonthAbbreviation(0), "");
    EXPECT_STREQ(EnglishMonthAbbreviation(13), "");
}

}  // namespace
