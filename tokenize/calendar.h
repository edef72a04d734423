// Whole-day Gregorian arithmetic for the date macros, exact for any 32-bit day offset and free
// of undefined behaviour: days are counted from 1 Jan 1970 with the days-from-civil and
// civil-from-days algorithms in 64-bit integers, never through mktime or a time_t.
#ifndef TOKENIZE_CALENDAR_H
#define TOKENIZE_CALENDAR_H

#include <cstdint>
#include <ctime>

struct CivilDate {
    std::int64_t year;  // proleptic Gregorian; year 0 is 1 BC
    unsigned month;     // 1 to 12
    unsigned day;       // 1 to 31
};

// The first and last dates that the date macros write, 1 Jan 1000 and 31 Dec 9999: the range
// of four-digit years, so that every layout keeps its width whatever the offset.
extern const CivilDate kEarliestDate;
extern const CivilDate kLatestDate;

// Days since 1 Jan 1970 (negative before it). month is 1 to 12, day 1 to 31.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
// The date of a day number; the inverse of DaysFromCivil.
CivilDate CivilFromDays(std::int64_t days);

// The calendar date of a broken-down local time, normalised the way mktime normalises the
// date fields (month 12 is January of the next year, day 0 the last day of the month before).
CivilDate DateOfLocalTime(const std::tm& local);

// date plus days, kept within kEarliestDate and kLatestDate: a result before the first is the
// first, after the last is the last. Exact for every date and offset in that range.
CivilDate AddDays(const CivilDate& date, std::int64_t days);

// English name of month 1 to 12, whatever the locale; a month out of range gives "".
const char* EnglishMonthName(unsigned month);
// Its three-letter abbreviation ("Jan" to "Dec"), whatever the locale; out of range gives "".
const char* EnglishMonthAbbreviation(unsigned month);

#endif
