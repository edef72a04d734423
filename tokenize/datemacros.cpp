// Date and time macros: the offset date tokens, matched layout by layout with the
// dialect's patterns, and the 18 fixed tokens applied as one MacroTable. The clock is read
// through the platform seam (ThePlatform().localNow) so that tests run on fixed dates.
#include "tokenize/datemacros.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/platform.h"
#include "tokenize/simpletokenize.h"

namespace {

unsigned TwoDigitYear(const CivilDate& date) { return unsigned(date.year % 100); }
unsigned Year(const CivilDate& date) { return unsigned(date.year); }

// The first three letters of the English month name.
std::string MonthAbbreviation(const CivilDate& date) {
    return std::string(EnglishMonthName(date.month)).substr(0, 3);
}

CivilDate Today() { return AddDays(DateOfLocalTime(ThePlatform().localNow()), 0); }

// The layouts' patterns, compiled once: they are constants of the program.
const std::vector<SimpleRegex>& CompiledLayouts() {
    static const std::vector<SimpleRegex> compiled = [] {
        std::vector<SimpleRegex> list;
        list.reserve(kOffsetDateLayoutCount);
        for (const OffsetDateLayout& layout : kOffsetDateLayouts) list.emplace_back(layout.pattern);
        return list;
    }();
    return compiled;
}

}  // namespace

void WriteMonthDayYy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%02u%s%02u", d.month, sep, d.day, sep, TwoDigitYear(d));
}

void WriteMonthDayYyyy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%02u%s%u", d.month, sep, d.day, sep, Year(d));
}

void WriteDayMonthYy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%02u%s%02u", d.day, sep, d.month, sep, TwoDigitYear(d));
}

void WriteDayMonthYyyy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%02u%s%u", d.day, sep, d.month, sep, Year(d));
}

void WriteDayMonYy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%s%s%02u", d.day, sep, MonthAbbreviation(d).c_str(), sep,
                  TwoDigitYear(d));
}

void WriteDayMonYyyy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%s%s%u", d.day, sep, MonthAbbreviation(d).c_str(), sep,
                  Year(d));
}

void WriteYyyyMonthDay(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%u%s%02u%s%02u", Year(d), sep, d.month, sep, d.day);
}

#define LAYOUT(name, routine, sep) {name, "\\$" name "([-\\+]?[0-9]+)\\$", routine, sep}
const OffsetDateLayout kOffsetDateLayouts[kOffsetDateLayoutCount] = {
    LAYOUT("MM/DD/YY", WriteMonthDayYy, "/"),
    LAYOUT("MM-DD-YY", WriteMonthDayYy, "-"),
    LAYOUT("MMDDYY", WriteMonthDayYy, ""),
    LAYOUT("MM/DD/YYYY", WriteMonthDayYyyy, "/"),
    LAYOUT("MM-DD-YYYY", WriteMonthDayYyyy, "-"),
    LAYOUT("MMDDYYYY", WriteMonthDayYyyy, ""),
    LAYOUT("DD/MM/YY", WriteDayMonthYy, "/"),
    LAYOUT("DD-MM-YY", WriteDayMonthYy, "-"),
    LAYOUT("DDMMYY", WriteDayMonthYy, ""),
    LAYOUT("DD/MM/YYYY", WriteDayMonthYyyy, "/"),
    LAYOUT("DD-MM-YYYY", WriteDayMonthYyyy, "-"),
    LAYOUT("DDMMYYYY", WriteDayMonthYyyy, ""),
    LAYOUT("DD/MMM/YY", WriteDayMonYy, "/"),
    LAYOUT("DD-MMM-YY", WriteDayMonYy, "-"),
    LAYOUT("DDMMMYY", WriteDayMonYy, ""),
    LAYOUT("DD-MMM-YYYY", WriteDayMonYyyy, "-"),
    LAYOUT("DD/MMM/YYYY", WriteDayMonYyyy, "/"),
    LAYOUT("DDMMMYYYY", WriteDayMonYyyy, ""),
    LAYOUT("YYYY-MM-DD", WriteYyyyMonthDay, "-"),
    LAYOUT("YYYY/MM/DD", WriteYyyyMonthDay, "/"),
    LAYOUT("YYYYMMDD", WriteYyyyMonthDay, ""),
};
#undef LAYOUT

std::int32_t OffsetOfToken(const std::string& token) {
    std::size_t open = token.find('(');
    if (open == std::string::npos) return 0;
    long value = std::strtol(token.c_str() + open + 1, nullptr, 10);
    if (value > long(INT32_MAX)) return INT32_MAX;
    if (value < long(INT32_MIN)) return INT32_MIN;
    return std::int32_t(value);
}

void ReplaceOffsetDates(std::string& text, const SimpleRegex& pattern, DateLayoutRoutine routine,
                        const char* separator) {
    std::size_t start = 0, length = 0;
    while (pattern.Find(text, 0, start, length)) {
        const std::string token = text.substr(start, length);
        CivilDate date = AddDays(Today(), OffsetOfToken(token));
        char written[64];
        routine(written, sizeof written, date, separator);
        text.replace(start, length, written);
    }
}

void ReplaceOffsetDates(std::string& text, const char* pattern, DateLayoutRoutine routine,
                        const char* separator) {
    ReplaceOffsetDates(text, SimpleRegex(pattern), routine, separator);
}

void ExpandOffsetDateMacros(std::string& text) {
    const std::vector<SimpleRegex>& compiled = CompiledLayouts();
    for (std::size_t i = 0; i < kOffsetDateLayoutCount; ++i)
        ReplaceOffsetDates(text, compiled[i], kOffsetDateLayouts[i].routine,
                           kOffsetDateLayouts[i].separator);
}

void ExpandDateTimeMacros(std::string& text, unsigned limit) {
    const std::tm now = ThePlatform().localNow();
    // Without a '$' SubstituteMacros would not look at the table: skip building it.
    if (text.find('$') == std::string::npos) return;
    const CivilDate d = AddDays(DateOfLocalTime(now), 0);
    const unsigned hour = unsigned(now.tm_hour), minute = unsigned(now.tm_min);
    const char* month = EnglishMonthName(d.month);

    char date[64], time[16], ddmmyy[16], mmddyy[16], yymmdd[16], hh[16], mi[16], yyyy[16], yy[16],
        mmm[8], mm[16], dd[16];
    std::snprintf(date, sizeof date, "%u-%s-%u", d.day, month, Year(d));
    std::snprintf(time, sizeof time, "%02u:%02u", hour, minute);
    std::snprintf(ddmmyy, sizeof ddmmyy, "%02u%02u%02u", d.day, d.month, TwoDigitYear(d));
    std::snprintf(mmddyy, sizeof mmddyy, "%02u%02u%02u", d.month, d.day, TwoDigitYear(d));
    std::snprintf(yymmdd, sizeof yymmdd, "%02u%02u%02u", TwoDigitYear(d), d.month, d.day);
    std::snprintf(hh, sizeof hh, "%02u", hour);
    std::snprintf(mi, sizeof mi, "%02u", minute);
    std::snprintf(yyyy, sizeof yyyy, "%u", Year(d));
    std::snprintf(yy, sizeof yy, "%02u", TwoDigitYear(d));
    std::snprintf(mmm, sizeof mmm, "%3.3s", month);
    std::snprintf(mm, sizeof mm, "%02u", d.month);
    std::snprintf(dd, sizeof dd, "%02u", d.day);

    MacroTable table;
    AddMacro("$DATE$", table, date);
    AddMacro("$DATE", table, date);
    AddMacro("$TIME$", table, time);
    AddMacro("$TIME", table, time);
    AddMacro("$DDMMYY$", table, ddmmyy);
    AddMacro("$DDMMYY", table, ddmmyy);
    AddMacro("$MMDDYY$", table, mmddyy);
    AddMacro("$MMDDYY", table, mmddyy);
    AddMacro("$YYMMDD$", table, yymmdd);
    AddMacro("$YYMMDD", table, yymmdd);
    AddMacro("$HOUR$", table, hh);
    AddMacro("$MINUTE$", table, mi);
    AddMacro("$YYYY$", table, yyyy);
    AddMacro("$YY$", table, yy);
    AddMacro("$MONTH$", table, month);
    AddMacro("$MMM$", table, mmm);
    AddMacro("$MM$", table, mm);
    AddMacro("$DD$", table, dd);
    SubstituteMacros(text, table, limit);
}
