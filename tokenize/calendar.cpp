// Day numbers and civil dates after Howard Hinnant's "chrono-compatible low-level date
// algorithms": eras of 400 years (146097 days) make the conversion exact for any year that
// a 64-bit day count can hold; the date macros need only a few million years either side.
#include "tokenize/calendar.h"

const CivilDate kEarliestDate = {1000, 1, 1};
const CivilDate kLatestDate = {9999, 12, 31};

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;                                // [0, 399]
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;                                // [0, 146096]
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // [0, 399]
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;                        // [0, 11]
    CivilDate date;
    date.day = unsigned(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    date.month = unsigned(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

CivilDate DateOfLocalTime(const std::tm& local) {
    // Floor division of the month count, so that tm_mon -1 is December of the year before.
    std::int64_t months = std::int64_t(local.tm_year) * 12 + local.tm_mon;
    std::int64_t yearsSince1900 = months >= 0 ? months / 12 : (months - 11) / 12;
    unsigned month = unsigned(months - yearsSince1900 * 12) + 1;
    std::int64_t first = DaysFromCivil(yearsSince1900 + 1900, month, 1);
    return CivilFromDays(first + std::int64_t(local.tm_mday) - 1);
}

CivilDate AddDays(const CivilDate& date, std::int64_t days) {
    static const std::int64_t earliest =
        DaysFromCivil(kEarliestDate.year, kEarliestDate.month, kEarliestDate.day);
    static const std::int64_t latest =
        DaysFromCivil(kLatestDate.year, kLatestDate.month, kLatestDate.day);
    std::int64_t start = DaysFromCivil(date.year, date.month, date.day);
    // Any offset beyond 2^40 days (three billion years) lands outside the range anyway; cutting
    // it there keeps the sum far inside 64 bits for every date a struct tm can name.
    const std::int64_t reach = std::int64_t(1) << 40;
    if (days > reach) days = reach;
    if (days < -reach) days = -reach;
    std::int64_t target = start + days;
    if (target < earliest) target = earliest;
    if (target > latest) target = latest;
    return CivilFromDays(target);
}

namespace {
struct EnglishMonth {
    const char* name;
    const char* abbreviation;  // the name's first three letters
};
const EnglishMonth kEnglishMonths[12] = {
    {"January", "Jan"}, {"February", "Feb"}, {"March", "Mar"},     {"April", "Apr"},
    {"May", "May"},     {"June", "Jun"},     {"July", "Jul"},      {"August", "Aug"},
    {"September", "Sep"}, {"October", "Oct"}, {"November", "Nov"}, {"December", "Dec"},
};
}  // namespace

const char* EnglishMonthName(unsigned month) {
    return month >= 1 && month <= 12 ? kEnglishMonths[month - 1].name : "";
}

const char* EnglishMonthAbbreviation(unsigned month) {
    return month >= 1 && month <= 12 ? kEnglishMonths[month - 1].abbreviation : "";
}
