// The pieces of the date and time macros behind ExpandOffsetDateMacros and
// ExpandDateTimeMacros of simpletokenize.h: the layout routines, the table of the offset
// layouts in their order, the offset reader, ReplaceOffsetDates, and the table of the fixed
// tokens in their order. Exposed for tests, for the fuzzer (which checks one layout's property
// with the matcher of datematcher.h, and that its own token list covers the fixed table), and
// for tools that list the tokens a kit may use.
#ifndef TOKENIZE_DATEMACROS_H
#define TOKENIZE_DATEMACROS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "tokenize/calendar.h"
#include "tokenize/datematcher.h"

// Writes date into buffer (size bytes, NUL-terminated, cut if too small) with the separator
// ("/", "-" or "") between the fields.
typedef void (*DateLayoutRoutine)(char* buffer, std::size_t size, const CivilDate& date,
                                  const char* separator);

void WriteMonthDayYy(char* buffer, std::size_t size, const CivilDate& date, const char* sep);
void WriteMonthDayYyyy(char* buffer, std::size_t size, const CivilDate& date, const char* sep);
void WriteDayMonthYy(char* buffer, std::size_t size, const CivilDate& date, const char* sep);
void WriteDayMonthYyyy(char* buffer, std::size_t size, const CivilDate& date, const char* sep);
void WriteDayMonYy(char* buffer, std::size_t size, const CivilDate& date, const char* sep);
void WriteDayMonYyyy(char* buffer, std::size_t size, const CivilDate& date, const char* sep);
void WriteYyyyMonthDay(char* buffer, std::size_t size, const CivilDate& date, const char* sep);

struct OffsetDateLayout {
    const char* name;     // the layout as written in a token, e.g. "MM/DD/YY"
    const char* pattern;  // its regular expression, e.g. "\$MM/DD/YY([-\+]?[0-9]+)\$"
    DateLayoutRoutine routine;
    const char* separator;
};

const std::size_t kOffsetDateLayoutCount = 21;
// The layouts in the order in which ExpandOffsetDateMacros applies them.
extern const OffsetDateLayout kOffsetDateLayouts[kOffsetDateLayoutCount];

// The day offset of a matched token: the number after its first '(' read as strtol reads it,
// then brought within the 32-bit signed range (strtol's long may be 64 bits wide).
std::int32_t OffsetOfToken(const std::string& token);

// Replaces every token of one layout, leftmost first, searching again from the start after
// each replacement; the clock is read once per token. The replacements hold no '$', so each
// one removes two dollar signs and the loop ends.
void ReplaceOffsetDates(std::string& text, const SimpleRegex& pattern, DateLayoutRoutine routine,
                        const char* separator);
// The same, compiling the pattern first (the form that takes the pattern text).
void ReplaceOffsetDates(std::string& text, const char* pattern, DateLayoutRoutine routine,
                        const char* separator);

// The moment the fixed tokens stand for, read from the clock once per expansion.
struct DateTimeReading {
    CivilDate date;   // today, within the four-digit years
    unsigned hour;    // 0 to 23
    unsigned minute;  // 0 to 59
};

// Writes a fixed token's value into buffer (size bytes, NUL-terminated, cut if too small).
typedef void (*FixedTokenRoutine)(char* buffer, std::size_t size, const DateTimeReading& now);

struct FixedDateToken {
    const char* token;          // as written in a path, e.g. "$DATE$"
    FixedTokenRoutine routine;  // writes its value, e.g. 21-August-2007
};

// The fixed date and time tokens in the order in which ExpandDateTimeMacros applies them. A
// token written with its closing dollar sign comes before its form without one, which would
// otherwise replace the front of the longer token and leave a stray dollar sign behind.
extern const FixedDateToken kFixedDateTokens[];
extern const std::size_t kFixedDateTokenCount;  // the entries of kFixedDateTokens

#endif
