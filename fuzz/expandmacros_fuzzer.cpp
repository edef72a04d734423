// Fuzz target for macro expansion (ExpandMacros and its steps) on a fixed clock drawn from the
// input. It checks that each offset date layout leaves none of its tokens behind, that dollar
// signs never multiply, that no fixed or folder token survives, that a single token with any
// offset (huge ones included) becomes the date a separate day-by-day calendar gives, and that
// the caller's table changes the length by no more than its limit allows. Its own list of the
// fixed tokens and their values must cover the product's table (checked once at start).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "fuzz/fuzzcheck.h"
#include "host/platform.h"
#include "tokenize/datemacros.h"
#include "tokenize/datematcher.h"
#include "tokenize/simpletokenize.h"

namespace {

std::tm g_now;
std::tm FixedNow() { return g_now; }

// The kit folders of the folder tokens; no '$' in them, so they complete no token.
const FolderMacroValues kFolders = {"C:\\KITS~1\\", "C:\\Kits Folder\\"};

// A calendar counted day by day from 1 Jan 1000, the first date the macros write.
bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && Leap(year) ? 29 : days[month - 1];
}
int DaysInYear(int year) { return Leap(year) ? 366 : 365; }

struct Date {
    int year, month, day;
};

std::int64_t IndexOf(const Date& date) {
    std::int64_t index = 0;
    for (int y = 1000; y < date.year; ++y) index += DaysInYear(y);
    for (int m = 1; m < date.month; ++m) index += DaysInMonth(date.year, m);
    return index + date.day - 1;
}

Date DateOf(std::int64_t index) {
    Date date{1000, 1, 1};
    while (index >= DaysInYear(date.year)) index -= DaysInYear(date.year++);
    while (index >= DaysInMonth(date.year, date.month))
        index -= DaysInMonth(date.year, date.month++);
    date.day = int(index) + 1;
    return date;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",
                               "June",    "July",     "August",    "September", "October",
                               "November", "December"};

std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Writes a date by reading the layout's own name: YYYY, YY, MMM, MM and DD are fields, any
// other character is a separator.
std::string WriteLayout(const std::string& name, const Date& date) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        if (name.compare(i, 4, "YYYY") == 0) {
            out += std::to_string(date.year);
            i += 4;
        } else if (name.compare(i, 2, "YY") == 0) {
            out += TwoDigits(date.year % 100);
            i += 2;
        } else if (name.compare(i, 3, "MMM") == 0) {
            out += std::string(kMonths[date.month - 1], 3);
            i += 3;
        } else if (name.compare(i, 2, "MM") == 0) {
            out += TwoDigits(date.month);
            i += 2;
        } else if (name.compare(i, 2, "DD") == 0) {
            out += TwoDigits(date.day);
            i += 2;
        } else {
            out += name[i++];
        }
    }
    return out;
}

// The date a token with this offset text (sign and digits) stands for: the offset is read as
// strtol reads it and brought within 32 bits, and the result kept within four-digit years.
Date OffsetDate(const Date& today, const std::string& offset) {
    errno = 0;
    long value = std::strtol(offset.c_str(), nullptr, 10);
    std::int64_t days = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value;
    std::int64_t target = IndexOf(today) + days;
    const std::int64_t last = IndexOf(Date{9999, 12, 31});
    target = std::max<std::int64_t>(0, std::min(target, last));
    return DateOf(target);
}

struct FixedToken {
    const char* token;
    std::string value;
};

std::vector<FixedToken> FixedTokens(const Date& d, int hour, int minute) {
    const std::string month = kMonths[d.month - 1];
    const std::string date = std::to_string(d.day) + "-" + month + "-" + std::to_string(d.year);
    const std::string time = TwoDigits(hour) + ":" + TwoDigits(minute);
    const std::string ddmmyy = TwoDigits(d.day) + TwoDigits(d.month) + TwoDigits(d.year % 100);
    const std::string mmddyy = TwoDigits(d.month) + TwoDigits(d.day) + TwoDigits(d.year % 100);
    const std::string yymmdd = TwoDigits(d.year % 100) + TwoDigits(d.month) + TwoDigits(d.day);
    return {{"$DATE$", date},     {"$DATE", date},       {"$TIME$", time},
            {"$TIME", time},      {"$DDMMYY$", ddmmyy},  {"$DDMMYY", ddmmyy},
            {"$MMDDYY$", mmddyy}, {"$MMDDYY", mmddyy},   {"$YYMMDD$", yymmdd},
            {"$YYMMDD", yymmdd},  {"$HOUR$", TwoDigits(hour)},
            {"$MINUTE$", TwoDigits(minute)},              {"$YYYY$", std::to_string(d.year)},
            {"$YY$", TwoDigits(d.year % 100)},            {"$MONTH$", month},
            {"$MMM$", month.substr(0, 3)},                {"$MM$", TwoDigits(d.month)},
            {"$DD$", TwoDigits(d.day)}};
}

std::size_t Dollars(const std::string& text) {
    return std::size_t(std::count(text.begin(), text.end(), '$'));
}

std::string WithoutDollars(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '$'), text.end());
    return text;
}

// Applies the offset layouts one by one; after each, none of its tokens may be left.
std::string OffsetsLayoutByLayout(std::string text) {
    static const std::vector<SimpleRegex> patterns = [] {
        std::vector<SimpleRegex> list;
        for (const OffsetDateLayout& layout : kOffsetDateLayouts) list.emplace_back(layout.pattern);
        return list;
    }();
    for (std::size_t i = 0; i < kOffsetDateLayoutCount; ++i) {
        const OffsetDateLayout& layout = kOffsetDateLayouts[i];
        ReplaceOffsetDates(text, patterns[i], layout.routine, layout.separator);
        std::size_t start = 0, length = 0;
        if (patterns[i].Find(text, 0, start, length)) {
            std::fprintf(stderr, "layout %s left \"%s\" in \"%s\"\n", layout.name,
                         Visible(text.substr(start, length)).c_str(), Visible(text).c_str());
            FUZZ_CHECK(false);
        }
    }
    return text;
}

void CheckFreeText(const std::string& text, const Date& today, int hour, int minute) {
    const MacroTable none;
    std::string expanded = text;
    ExpandMacros(expanded, none, 0, kFolders);
    if (Dollars(text) == 0) FUZZ_CHECK(expanded == text);

    // The steps one by one: dollar signs only disappear (no value brought in holds one).
    std::string step = text;
    const std::string byLayout = OffsetsLayoutByLayout(step);
    ExpandOffsetDateMacros(step);
    FUZZ_CHECK(step == byLayout);
    FUZZ_CHECK(Dollars(step) <= Dollars(text));
    std::size_t before = Dollars(step);
    ExpandDateTimeMacros(step, 1000);
    FUZZ_CHECK(Dollars(step) <= before);
    before = Dollars(step);
    ExpandFolderMacros(step, 1000, kFolders);
    FUZZ_CHECK(Dollars(step) <= before);
    FUZZ_CHECK(step == expanded);

    // Fewer than 1000 copies of any token fit in the text, and no value completes a token, so
    // none of the fixed or folder tokens survives.
    if (text.size() < 4000) {
        std::vector<std::string> tokens = {"$INSDIR$", "$INSDIRLONG$"};
        for (const FixedToken& fixed : FixedTokens(today, hour, minute))
            tokens.push_back(fixed.token);
        for (const std::string& token : tokens) {
            if (expanded.find(token) != std::string::npos) {
                std::fprintf(stderr, "%s left in \"%s\" from \"%s\"\n", token.c_str(),
                             Visible(expanded).c_str(), Visible(text).c_str());
                FUZZ_CHECK(false);
            }
        }
    }
}

// A text around one offset token and one fixed token: both become exactly their values.
void CheckSingleTokens(FuzzedDataProvider& in, const Date& today, int hour, int minute) {
    const OffsetDateLayout& layout =
        kOffsetDateLayouts[in.ConsumeIntegralInRange<std::size_t>(0, kOffsetDateLayoutCount - 1)];
    static const char* const signs[] = {"", "+", "-"};
    std::string digits;
    for (char c : in.ConsumeRandomLengthString(24))
        digits += char('0' + static_cast<unsigned char>(c) % 10);
    if (digits.empty()) digits = "0";
    const std::string offset = std::string(signs[in.ConsumeIntegralInRange<int>(0, 2)]) + digits;
    const std::vector<FixedToken> fixed = FixedTokens(today, hour, minute);
    const FixedToken& token = fixed[in.ConsumeIntegralInRange<std::size_t>(0, fixed.size() - 1)];
    const std::string prefix = WithoutDollars(in.ConsumeRandomLengthString(16));
    // A closing dollar sign may begin another token ($MONTH$ followed by YYMMDD holds $YYMMDD;
    // a date token followed by DD-MM-YYYY(1)$ shares its dollar sign with an earlier layout),
    // and such a text rightly expands otherwise; a blank after each token keeps them apart.
    const std::string middle = " " + WithoutDollars(in.ConsumeRandomLengthString(16));
    const std::string suffix = " " + WithoutDollars(in.ConsumeRandomLengthString(16));

    std::string text = prefix + "$" + layout.name + "(" + offset + ")$" + middle + token.token +
                       suffix;
    const std::string expected = prefix + WriteLayout(layout.name, OffsetDate(today, offset)) +
                                 middle + token.value + suffix;
    const std::string original = text;
    ExpandMacros(text, MacroTable(), 1000, kFolders);
    if (text != expected) {
        std::fprintf(stderr, "\"%s\" on %04d-%02d-%02d %02d:%02d gave \"%s\", expected \"%s\"\n",
                     Visible(original).c_str(), today.year, today.month, today.day, hour, minute,
                     Visible(text).c_str(), Visible(expected).c_str());
        FUZZ_CHECK(false);
    }
}

// The caller's table: each replacement changes the length by the difference of value and
// token, and there are at most limit of them.
void CheckCallerTable(const std::string& text, const std::string& token, const std::string& value,
                      unsigned limit) {
    std::string base = text;
    ExpandMacros(base, MacroTable(), 0, kFolders);
    MacroTable table;
    AddMacro(token.c_str(), table, value.c_str());
    std::string expanded = text;
    ExpandMacros(expanded, table, limit, kFolders);
    const std::int64_t step = std::int64_t(table.values[0].size()) - std::int64_t(table.tokens[0].size());
    const std::int64_t change = std::int64_t(expanded.size()) - std::int64_t(base.size());
    FUZZ_CHECK(change % (step == 0 ? 1 : step) == 0);
    FUZZ_CHECK(step >= 0 ? change >= 0 && change <= step * limit : change <= 0 && change >= step * limit);
    if (Dollars(base) == 0 || limit == 0) FUZZ_CHECK(expanded == base);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reference list is the product's table entry for entry, in its order: a fixed token
    // added to the table without a reference value here stops every run.
    const std::vector<FixedToken> reference = FixedTokens(Date{2007, 8, 21}, 14, 5);
    FUZZ_CHECK(reference.size() == kFixedDateTokenCount);
    for (std::size_t i = 0; i < reference.size() && i < kFixedDateTokenCount; ++i)
        FUZZ_CHECK(std::string(reference[i].token) == kFixedDateTokens[i].token);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Date today = [&] {
        Date d{in.ConsumeIntegralInRange<int>(1970, 2199), in.ConsumeIntegralInRange<int>(1, 12), 1};
        d.day = in.ConsumeIntegralInRange<int>(1, DaysInMonth(d.year, d.month));
        return d;
    }();
    const int hour = in.ConsumeIntegralInRange<int>(0, 23);
    const int minute = in.ConsumeIntegralInRange<int>(0, 59);
    ResetPlatform();
    g_now = std::tm{};
    g_now.tm_year = today.year - 1900;
    g_now.tm_mon = today.month - 1;
    g_now.tm_mday = today.day;
    g_now.tm_hour = hour;
    g_now.tm_min = minute;
    g_now.tm_sec = in.ConsumeIntegralInRange<int>(0, 59);
    ThePlatform().localNow = FixedNow;

    CheckSingleTokens(in, today, hour, minute);
    const std::string token = in.ConsumeRandomLengthString(12);
    const std::string value = in.ConsumeRandomLengthString(24);
    const unsigned limit = in.ConsumeIntegralInRange<unsigned>(0, 64);
    const std::string text = in.ConsumeRemainingBytesAsString();
    CheckFreeText(text, today, hour, minute);
    CheckCallerTable(text, token, value, limit);
    ResetPlatform();
    return 0;
}
