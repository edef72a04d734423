/*
 * Checks the run banner: FormatRunDate writes a struct tm as day, English month abbreviation,
 * two-digit year and time, each number in two digits, and BuildBanner joins a star rule, the
 * title, the version line with the run date, then the text Logged gives for BANNER_COPYRIGHT.
 */
#include "launch/banner.h"

#include <gtest/gtest.h>

#include "runloglines.h"

TEST(Banner, RunDateIsPaddedWithEnglishMonth) {
    std::tm when{};
    when.tm_year = 2007 - 1900;
    when.tm_mon = 7;
    when.tm_mday = 1;
    when.tm_hour = 4;
    when.tm_min = 5;
    when.tm_sec = 9;
    EXPECT_EQ(FormatRunDate(when), "01-Aug-07 04:05:09");
    // Only the year's last two digits show, so 2100 prints as 00; tm_mon counts from 0, so 11 is
    // December.
    when.tm_year = 2100 - 1900;
    when.tm_mon = 11;
    EXPECT_EQ(FormatRunDate(when), "01-Dec-00 04:05:09");
}

TEST(Banner, PiecesStandInOrder) {
    std::tm when{};
    when.tm_year = 107;
    when.tm_mon = 7;
    when.tm_mday = 21;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 9;
    EXPECT_EQ(BuildBanner("5.00 FT2", when),
              "\n**********************\nWin32 Launch Utility\nVersion : Aug 21 2007 (5.00 FT2). "
              "Run date : 21-Aug-07 14:05:09\n" + Logged("BANNER_COPYRIGHT"));
}

// A version text (a translation) holding line breaks stays within the banner's version line.
TEST(Banner, LineBreaksOfTheVersionTextAreMarked) {
    std::tm when{};
    when.tm_year = 107;
    when.tm_mday = 1;
    // The version line's date stays Aug 21 2007 while the run date follows when, here 01-Jan-07.
    EXPECT_EQ(BuildBanner("5.00\r\nKit seal broken: x\n", when),
              "\n**********************\nWin32 Launch Utility\nVersion : Aug 21 2007 "
              "(5.00<CR><LF>Kit seal broken: x<LF>). Run date : 01-Jan-07 00:00:00\n" +
                  Logged("BANNER_COPYRIGHT"));
}
