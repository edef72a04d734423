// The reasons a scenario is skipped and the differences between Wine and Windows that the
// scenarios meet, as data (skipreasons.def, winedifferences.def): the scenarios name a reason by
// its id, the report prints its text, and README's tables are held against both lists.
#ifndef FIELDTEST_SKIPREASONS_H
#define FIELDTEST_SKIPREASONS_H

#include <cstddef>

enum class SkipReason {
#define FIELDTEST_SKIP(id, text, meaning) id,
#include "fieldtest/skipreasons.def"
#undef FIELDTEST_SKIP
    None,  // no skip: a Wine difference whose scenario expects Wine's answer
};

struct SkipReasonEntry {
    SkipReason id;
    const char* text;     // as the report gives it: "needs an administrator"
    const char* meaning;  // what it means, for README's table
};

const SkipReasonEntry* SkipReasons(std::size_t* count);
const char* SkipReasonText(SkipReason reason);

enum class WineDifference {
#define FIELDTEST_WINE_DIFFERENCE(id, subject, windows, wine, handling, skip) id,
#include "fieldtest/winedifferences.def"
#undef FIELDTEST_WINE_DIFFERENCE
};

// What the field test does under Wine where Wine differs.
enum class WineHandling {
    Skips,               // the scenario cannot run: it is skipped with the difference's reason
    ExpectsWinesAnswer,  // the scenario expects Wine's answer there, and its note says so
    ExpectsTheSame,      // the scenario's expectation holds on both; Wine's way shows in a note
};

// "skips", "expects Wine's answer", "expects the same".
const char* WineHandlingText(WineHandling handling);

struct WineDifferenceEntry {
    WineDifference id;
    const char* subject;  // "junctions"
    const char* windows;  // what Windows does
    const char* wine;     // what Wine does
    WineHandling handling;
    SkipReason skip;      // the skip reason under Wine, or None
};

const WineDifferenceEntry* WineDifferences(std::size_t* count);
const WineDifferenceEntry& WineDifferenceOf(WineDifference difference);

#endif
