/*
 * Builds the run banner for the log: BuildRunBanner takes the version text and the local time, and
 * BuildBanner joins them between the fixed log texts, with FormatRunDate writing the date.
 */
#include "launch/banner.h"

#include <cstdio>

#include "host/platform.h"
#include "host/text.h"
#include "identity/packageinfo.h"
#include "launch/runlogtext.h"
#include "tokenize/calendar.h"

std::string FormatRunDate(const std::tm& when) {
    // A month outside 0..11 falls back to 0, so the abbreviation lookup always gets 1..12.
    int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
    char text[40];
    // Example: tm_mday 5, tm_mon 2, tm_year 124, 14:07:09 gives "05-", the third month's
    // abbreviation, then "-24 14:07:09".
    std::snprintf(text, sizeof(text), "%02d-%s-%02d %02d:%02d:%02d", when.tm_mday,
                  EnglishMonthAbbreviation(unsigned(month) + 1), (when.tm_year + 1900) % 100,
                  when.tm_hour, when.tm_min, when.tm_sec);
    return text;
}

std::string BuildBanner(const std::string& versionText, const std::tm& now) {
    std::string banner = kLogBannerHead;
    banner += kLogBannerVersion;
    banner += OneLine(versionText);  // a translation may hold line breaks
    banner += kLogBannerRunDate;
    banner += FormatRunDate(now);
    banner += kLogBannerCopyright;
    return banner;
}

std::string BuildRunBanner(Translator& translator) {
    // Two statements, not two arguments of one call: the order of those is the compiler's.
    const std::string versionText = PackageInfo::VersionText(translator);
    const std::tm now = ThePlatform().localNow();
    return BuildBanner(versionText, now);
}
