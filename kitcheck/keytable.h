// kitcheck's own table of the kit format's keys (launch/kitformat.h), one entry per row: where
// the reports show the key and in what words, and which of kitcheck's rules apply to it beyond
// those of its kind. It lives here, beside the rules it names, so that nothing of kitcheck's
// lands in SETUP.EXE. A kit format row without its entry fails the build, and a unit test
// holds each entry to what its key's kind needs.
#ifndef KITCHECK_KEYTABLE_H
#define KITCHECK_KEYTABLE_H

#include <cstddef>

#include "launch/kitformat.h"

class FindingList;
struct Kit;
struct KitExplanation;

// The part of the reports that shows a key: each category's table, the run log's part, or
// the part on administrators under UAC.
enum class KeyGroup { Category, RunLog, Uac };

// How a report shows a key: by its kind (a truth key's value and what it means, a choice's
// word, a text as written), or in a form of its own that the group's writer makes.
enum class KeyForm { ByKind, Own };

// A key's own rule, beyond those of its kind (a truth word, a choice word, a cut or quoted
// value): the findings that the key's value makes in the context of the whole kit.
typedef void (*KeyRule)(const Kit& kit, const KitExplanation& explanation, FindingList& findings);

struct KeyEntry {
    KitKeyIndex key;        // the kit format's row
    KeyGroup group;
    KeyForm text;           // in the text report
    KeyForm json;           // in the JSON report
    const char* label;      // the text report's row label; null: the key's name
    const char* member;     // the JSON report's member for it
    const char* whenTrue;   // a truth key's meaning in the text report, when true...
    const char* whenFalse;  // ...and when false
    KeyRule rule;           // null: the rules of its kind alone
};

// The entries, in the kit format's row order.
const KeyEntry* KeyEntries(std::size_t* count);
// The entry of a row.
const KeyEntry& KeyEntryOf(KitKeyIndex key);
// The name a key has in kitcheck's messages and the text report's rows: the row's name.
inline const char* Key(KitKeyIndex key) { return kKitKeys[key].name; }
// The text report's row label of a key.
inline const char* KeyLabel(const KeyEntry& entry) {
    return entry.label ? entry.label : Key(entry.key);
}

#endif
