// The pieces of the date and time macros behind ExpandOffsetDateMacros and
// ExpandDateTimeMacros of simpletokenize.h: the seven layout routines, the table of the 21
// offset layouts in their order, the offset reader and ReplaceOffsetDates. Exposed for tests
// and for the fuzzer, which checks one layout's property with the matcher of datematcher.h.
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
// The 21 layouts in the order in which ExpandOffsetDateMacros applies them.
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

#endif
