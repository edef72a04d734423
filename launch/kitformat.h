// The launch INI file's format as data: the five category sections and the Windows machine each
// stands for, the keys of section Control and of a category section with their defaults and
// kinds of value, and the limits of what SETUP.EXE reads. SETUP.EXE reads its keys through these
// tables; kitcheck's explanation, lint and reports walk them by each key's kind. Plain constexpr
// data: SETUP.EXE keeps only what it reads.
#ifndef LAUNCH_KITFORMAT_H
#define LAUNCH_KITFORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/iniutils.h"
#include "host/text.h"
#include "host/winversion.h"

// The sections a machine reads, in the order kitcheck explains them.
enum CategoryIndex {
    kWindows95Category,
    kWindows98Category,
    kNtPrivilegedCategory,
    kNtNonPrivilegedCategory,
    kUnrecognizedCategory,
    kCategoryCount
};

// A category section and a machine of that category as the version query and the service
// control manager answer for it (kitcheck describes the machine with these answers).
struct CategorySection {
    const char* name;
    unsigned long platformId;  // GetVersionEx's platform: kPlatformWindows, kPlatformNT or 0
    unsigned long version;     // GetVersion's low word: major version, minor in the next byte
    int privileged;            // the service control manager opens with full access
};

inline constexpr CategorySection kCategorySections[kCategoryCount] = {
    {"Windows 95", kPlatformWindows, 0x0004, 1},  // the Windows 95 family, version 4.0
    // Version 4.10; Windows Me (4.90) reads the same section.
    {"Windows 98", kPlatformWindows, 0x0A04, 1},
    {"Windows NT - Privileged", kPlatformNT, 0x000A, 1},  // an administrator (elevated under UAC)
    {"Windows NT - Non-Privileged", kPlatformNT, 0x000A, 0},
    {"Unrecognized", 0, 0x0000, 1},  // neither family, or the version query failed
};

// The section every machine reads before its category's.
inline constexpr const char* kControlSection = "Control";

// The section a key stands in: Control, or the section of the machine's category.
enum class KeySection { Control, Category };

// How SETUP.EXE takes a value.
enum class KeyValueKind {
    Truth,      // true when it begins with 1, Y, TRUE or ON (IsIniTrue)
    Choice,     // one of the key's words in any letter case; any other value reads as the default
    Text,       // shown as written
    CheckList,  // a list of path, detection and disk space checks
    Command,    // a command line, environment references expanded
};

// A key SETUP.EXE reads: its name, its section, the text ReadIniString gives when it is missing
// or empty, what SETUP.EXE makes of its value and, for a choice, the words it takes.
struct KitKey {
    const char* name;
    KeySection section;
    const char* defaultText;
    KeyValueKind kind;
    const char* const* words;  // a Choice's words, ended by a null (the default among them); null
                               // for the other kinds
};

// Every key, one row each: K(name, section, default, kind, words). A key added here is read by
// SETUP.EXE through kKitKeys, and kitcheck explains, lints and reports it by its kind (kitcheck's
// own table, kitcheck/keytable.cpp, says how it describes the key; a test fails until it has
// the row). The rows of one section stand together, in the order SETUP.EXE reads them.
#define LAUNCH_KIT_KEYS(K)                           \
    K(EnableDebug, Control, "No", Truth, nullptr)    \
    K(Log, Control, "No", Truth, nullptr)            \
    K(Elevate, Control, "Yes", Truth, nullptr)       \
    K(Command, Category, "", Command, nullptr)       \
    K(MessageTitle, Category, "", Text, nullptr)     \
    K(MessageText, Category, "", Text, nullptr)      \
    K(CheckPath, Category, "", CheckList, nullptr)   \
    K(FreeSpace, Category, "", CheckList, nullptr)   \
    K(Visible, Category, "Yes", Truth, nullptr)

enum KitKeyIndex {
#define LAUNCH_KIT_KEY_INDEX(name, section, defaultText, kind, words) k##name##Key,
    LAUNCH_KIT_KEYS(LAUNCH_KIT_KEY_INDEX)
#undef LAUNCH_KIT_KEY_INDEX
    kKitKeyCount
};

inline constexpr KitKey kKitKeys[kKitKeyCount] = {
#define LAUNCH_KIT_KEY_ROW(name, section, defaultText, kind, words) \
    {#name, KeySection::section, defaultText, KeyValueKind::kind, words},
    LAUNCH_KIT_KEYS(LAUNCH_KIT_KEY_ROW)
#undef LAUNCH_KIT_KEY_ROW
};

// Reads a key of the section as SETUP.EXE does: its default when missing or empty. The key is
// taken by value, from a constant index, so that SETUP.EXE keeps the texts it reads and not
// the tables.
inline unsigned ReadKitKey(const char* section, KitKey key, const char* iniPath,
                           std::string& value) {
    return ReadIniString(section, key.name, key.defaultText, iniPath, value);
}

// The word a choice's value reads as: the index of the word it equals in any letter case, else
// that of the default.
inline int ChoiceOf(const KitKey& key, const std::string& value) {
    int defaultWord = 0;
    for (int i = 0; key.words && key.words[i]; ++i) {
        if (EqualsNoCase(value, key.words[i])) return i;
        if (EqualsNoCase(key.defaultText, key.words[i])) defaultWord = i;
    }
    return defaultWord;
}

// The longest value SETUP.EXE reads, in characters: a longer one is cut.
inline constexpr unsigned kValueLengthLimit = kIniValueBufferSize - 1;

// The room a check path has once its macros and environment references are expanded, in
// bytes, the terminating NUL included: a longer expansion is never tested.
inline constexpr unsigned kExpansionLimit = 1000;

// The megabytes a disk space check asks for when it gives no number: the largest count below
// 4 GB.
inline constexpr unsigned kDefaultFreeSpaceMegabytes = 4095;

// The largest INI file kitcheck reads, in bytes (a launch INI file holds a few kilobytes).
inline constexpr std::size_t kIniSizeLimit = std::size_t(16) << 20;

#endif
