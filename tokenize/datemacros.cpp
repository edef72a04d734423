// Date and time macros: the offset date tokens, matched layout by layout with the
// dialect's patterns, and the fixed tokens applied as one MacroTable. The clock is read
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

// The dates written are those of AddDays, within the four-digit years: 32 bits hold them, and
// the remainder of a 32-bit division needs no 64-bit division routine in the program.
unsigned Year(const CivilDate& date) { return unsigned(date.year); }
// For example the year 2007 gives 7, which the layouts' %02u writes as "07".
unsigned TwoDigitYear(const CivilDate& date) { return Year(date) % 100; }

// Reads the local clock on every call, so each offset token is dated from its own reading. The
// date goes through AddDays with a zero offset, as ExpandDateTimeMacros does, so both families
// derive today the same way.
CivilDate Today() { return AddDays(DateOfLocalTime(ThePlatform().localNow()), 0); }

// The layouts' patterns, compiled once: they are constants of the program.
const std::vector<SimpleRegex>& CompiledLayouts() {
    // A function-local static is initialised once, on first use, and the language makes that
    // initialisation thread-safe. The list is built in table order, so compiled[i] belongs to
    // kOffsetDateLayouts[i].
    static const std::vector<SimpleRegex> compiled = [] {
        std::vector<SimpleRegex> list;
        list.reserve(kOffsetDateLayoutCount);
        for (const OffsetDateLayout& layout : kOffsetDateLayouts) list.emplace_back(layout.pattern);
        return list;
    }();
    return compiled;
}

}  // namespace

// Month, day and two-digit year, each padded to two digits. For 21 August 2007 with "/" this gives
// "08/21/07".
void WriteMonthDayYy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%02u%s%02u", d.month, sep, d.day, sep, TwoDigitYear(d));
}

// The year is written with %u and is not padded, so 2007 with "-" gives "08-21-2007".
void WriteMonthDayYyyy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%02u%s%u", d.month, sep, d.day, sep, Year(d));
}

// Day first: 21 August 2007 with "" gives "210807".
void WriteDayMonthYy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%02u%s%02u", d.day, sep, d.month, sep, TwoDigitYear(d));
}

void WriteDayMonthYyyy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%02u%s%u", d.day, sep, d.month, sep, Year(d));
}

// The month field is whatever EnglishMonthAbbreviation returns, placed between the separators.
void WriteDayMonYy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%s%s%02u", d.day, sep, EnglishMonthAbbreviation(d.month),
                  sep, TwoDigitYear(d));
}

void WriteDayMonYyyy(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%02u%s%s%s%u", d.day, sep, EnglishMonthAbbreviation(d.month),
                  sep, Year(d));
}

// Year first, then month and day, so 21 August 2007 with "-" gives "2007-08-21".
void WriteYyyyMonthDay(char* buffer, std::size_t size, const CivilDate& d, const char* sep) {
    std::snprintf(buffer, size, "%u%s%02u%s%02u", Year(d), sep, d.month, sep, d.day);
}

// Adjacent literals join into the pattern. "MMDDYY" gives \$MMDDYY([-\+]?[0-9]+)\$, where the
// parentheses are ordinary characters in the dialect. The final dollar is escaped because a bare
// final '$' would anchor the match. The '(' must follow the name directly, so MMDDYY cannot match
// inside $MMDDYYYY(1)$.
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

// Returns 0 when the token has no '('. "$YYYYMMDD(-1)$" gives -1 and "(+7)" gives 7.
std::int32_t OffsetOfToken(const std::string& token) {
    std::size_t open = token.find('(');
    if (open == std::string::npos) return 0;
    // strtol stops at the ')'. On overflow it returns LONG_MAX or LONG_MIN, which the next two
    // checks then clamp.
    long value = std::strtol(token.c_str() + open + 1, nullptr, 10);
    // On a 64-bit long, an offset of 99999999999 becomes INT32_MAX here.
    if (value > long(INT32_MAX)) return INT32_MAX;
    if (value < long(INT32_MIN)) return INT32_MIN;
    return std::int32_t(value);
}

void ReplaceOffsetDates(std::string& text, const SimpleRegex& pattern, DateLayoutRoutine routine,
                        const char* separator) {
    std::size_t start = 0, length = 0;
    // Each pass searches from position 0 again, after the previous replacement has changed the
    // text.
    while (pattern.Find(text, 0, start, length)) {
        const std::string token = text.substr(start, length);
        // Today() reads the clock for each token, so tokens replaced either side of midnight can
        // get different base dates.
        CivilDate date = AddDays(Today(), OffsetOfToken(token));
        // The longest layout, such as "DD/MMM/YYYY", needs only a dozen or so bytes. snprintf cuts
        // anything longer at 63 characters.
        char written[64];
        routine(written, sizeof written, date, separator);
        text.replace(start, length, written);
    }
}

// Compiles the pattern on every call. An invalid pattern matches nothing, so the text is left
// unchanged.
void ReplaceOffsetDates(std::string& text, const char* pattern, DateLayoutRoutine routine,
                        const char* separator) {
    ReplaceOffsetDates(text, SimpleRegex(pattern), routine, separator);
}

// Applies the layouts in table order, pairing each compiled pattern with the routine and separator
// at the same index.
void ExpandOffsetDateMacros(std::string& text) {
    const std::vector<SimpleRegex>& compiled = CompiledLayouts();
    for (std::size_t i = 0; i < kOffsetDateLayoutCount; ++i)
        ReplaceOffsetDates(text, compiled[i], kOffsetDateLayouts[i].routine,
                           kOffsetDateLayouts[i].separator);
}

namespace {

// The day is not padded here, so the 5th is written as "5-", unlike the "%02u" fields of the other
// routines.
void WriteDate(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%u-%s-%u", now.date.day, EnglishMonthName(now.date.month),
                  Year(now.date));
}

// Hours and minutes are each padded to two digits, for example "09:05".
void WriteTime(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%02u:%02u", now.hour, now.minute);
}

void WriteDdMmYy(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%02u%02u%02u", now.date.day, now.date.month,
                  TwoDigitYear(now.date));
}

void WriteMmDdYy(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%02u%02u%02u", now.date.month, now.date.day,
                  TwoDigitYear(now.date));
}

// Year, month and day: 21 August 2007 gives "070821".
void WriteYyMmDd(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%02u%02u%02u", TwoDigitYear(now.date), now.date.month,
                  now.date.day);
}

void WriteHour(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%02u", now.hour);
}

void WriteMinute(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%02u", now.minute);
}

void WriteYear(char* buffer, std::size_t size, const DateTimeReading& now) {
    // The full year, unpadded, for example "2007".
    std::snprintf(buffer, size, "%u", Year(now.date));
}

void WriteTwoDigitYear(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%02u", TwoDigitYear(now.date));
}

void WriteMonthName(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%s", EnglishMonthName(now.date.month));
}

void WriteMonthAbbreviation(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%s", EnglishMonthAbbreviation(now.date.month));
}

void WriteMonth(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%02u", now.date.month);
}

void WriteDay(char* buffer, std::size_t size, const DateTimeReading& now) {
    std::snprintf(buffer, size, "%02u", now.date.day);
}

}  // namespace

// Each pair's two forms are adjacent and share one routine, which lets ExpandDateTimeMacros write
// their value only once. $MMM$ and $YYYY$ cannot be matched by $MM$ or $YY$, because those need a
// '$' right after the second letter.
const FixedDateToken kFixedDateTokens[] = {
    {"$DATE$", WriteDate},     {"$DATE", WriteDate},
    {"$TIME$", WriteTime},     {"$TIME", WriteTime},
    {"$DDMMYY$", WriteDdMmYy}, {"$DDMMYY", WriteDdMmYy},
    {"$MMDDYY$", WriteMmDdYy}, {"$MMDDYY", WriteMmDdYy},
    {"$YYMMDD$", WriteYyMmDd}, {"$YYMMDD", WriteYyMmDd},
    {"$HOUR$", WriteHour},     {"$MINUTE$", WriteMinute},
    {"$YYYY$", WriteYear},     {"$YY$", WriteTwoDigitYear},
    {"$MONTH$", WriteMonthName}, {"$MMM$", WriteMonthAbbreviation},
    {"$MM$", WriteMonth},      {"$DD$", WriteDay},
};
// Derived from the array itself, so the count follows any added or removed entry.
const std::size_t kFixedDateTokenCount = sizeof kFixedDateTokens / sizeof kFixedDateTokens[0];

void ExpandDateTimeMacros(std::string& text, unsigned limit) {
    // One reading serves every token, so $HOUR$ and $MINUTE$ always come from the same moment.
    const std::tm now = ThePlatform().localNow();
    // Without a '$' SubstituteMacros would not look at the table: skip building it.
    if (text.find('$') == std::string::npos) return;
    const DateTimeReading reading = {AddDays(DateOfLocalTime(now), 0), unsigned(now.tm_hour),
                                     unsigned(now.tm_min)};
    MacroTable table;
    // A single buffer serves every entry. For the second form of a pair it still holds the value
    // written for the first.
    char value[64];
    for (std::size_t i = 0; i < kFixedDateTokenCount; ++i) {
        // A token's two forms stand side by side and share their value: write it once.
        if (i == 0 || kFixedDateTokens[i].routine != kFixedDateTokens[i - 1].routine)
            kFixedDateTokens[i].routine(value, sizeof value, reading);
        // AddMacro copies value into a std::string, so overwriting the buffer for the next entry
        // does not change entries already added.
        AddMacro(kFixedDateTokens[i].token, table, value);
    }
    // Each entry is replaced at most limit times, leftmost first.
    SubstituteMacros(text, table, limit);
}
