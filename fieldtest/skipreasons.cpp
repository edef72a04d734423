/*
 * Builds the skip-reason and Wine-difference tables from the same .def lists that declare their
 * enums, so each table follows its enum's order. The functions here look entries up in those
 * tables or expose them whole.
 */
#include "fieldtest/skipreasons.h"

namespace {

const SkipReasonEntry kSkipReasons[] = {
#define FIELDTEST_SKIP(id, text, meaning) {SkipReason::id, text, meaning},
#include "fieldtest/skipreasons.def"
#undef FIELDTEST_SKIP
};

const WineDifferenceEntry kWineDifferences[] = {
#define FIELDTEST_WINE_DIFFERENCE(id, subject, windows, wine, handling, skip) \
    {WineDifference::id, subject, windows, wine, WineHandling::handling, SkipReason::skip},
#include "fieldtest/winedifferences.def"
#undef FIELDTEST_WINE_DIFFERENCE
};

}  // namespace

const SkipReasonEntry* SkipReasons(std::size_t* count) {
    *count = sizeof(kSkipReasons) / sizeof(kSkipReasons[0]);
    return kSkipReasons;
}

const char* SkipReasonText(SkipReason reason) {
    for (const SkipReasonEntry& entry : kSkipReasons)
        if (entry.id == reason) return entry.text;
    // SkipReason::None comes after the .def entries in the enum and has no table entry, so it gets
    // the empty text.
    return "";
}

const WineDifferenceEntry* WineDifferences(std::size_t* count) {
    *count = sizeof(kWineDifferences) / sizeof(kWineDifferences[0]);
    return kWineDifferences;
}

const WineDifferenceEntry& WineDifferenceOf(WineDifference difference) {
    // Indexes directly by the enum's value, because the enum and the array expand the same .def in
    // the same order. The Nth enumerator therefore names the Nth entry.
    return kWineDifferences[static_cast<int>(difference)];
}

const char* WineHandlingText(WineHandling handling) {
    switch (handling) {
    case WineHandling::Skips: return "skips";
    case WineHandling::ExpectsWinesAnswer: return "expects Wine's answer";
    case WineHandling::ExpectsTheSame: return "expects the same";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}
