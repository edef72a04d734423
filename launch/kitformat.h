// The launch INI file's format as data: the five category sections and the Windows machine each
// stands for, the keys of section Control and of a category section with their defaults and
// kinds of value, and the limits of what SETUP.EXE reads. SETUP.EXE reads its keys through these
// tables; kitcheck's explanation and lint walk them, so a key added here is read, explained and
// linted alike. Plain constexpr data: SETUP.EXE keeps only what it reads.
#ifndef LAUNCH_KITFORMAT_H
#define LAUNCH_KITFORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/iniutils.h"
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

// How SETUP.EXE takes a value.
enum class KeyValueKind {
    Truth,      // true when it begins with 1, Y, TRUE or ON (IsIniTrue)
    Text,       // shown as written
    CheckList,  // a list of path, detection and disk space checks
    Command,    // a command line, environment references expanded
};

// A key SETUP.EXE reads: its name, the text ReadIniString gives when it is missing or empty,
// and what SETUP.EXE makes of its value.
struct KitKey {
    const char* name;
    const char* defaultText;
    KeyValueKind kind;
};

enum ControlKeyIndex { kEnableDebugKey, kLogKey, kElevateKey, kControlKeyCount };

inline constexpr KitKey kControlKeys[kControlKeyCount] = {
    {"EnableDebug", "No", KeyValueKind::Truth},
    {"Log", "No", KeyValueKind::Truth},
    {"Elevate", "Yes", KeyValueKind::Truth},
};

enum CategoryKeyIndex {
    kCommandKey,
    kMessageTitleKey,
    kMessageTextKey,
    kCheckPathKey,
    kFreeSpaceKey,
    kVisibleKey,
    kCategoryKeyCount
};

inline constexpr KitKey kCategoryKeys[kCategoryKeyCount] = {
    {"Command", "", KeyValueKind::Command},
    {"MessageTitle", "", KeyValueKind::Text},
    {"MessageText", "", KeyValueKind::Text},
    {"CheckPath", "", KeyValueKind::CheckList},
    {"FreeSpace", "", KeyValueKind::CheckList},
    {"Visible", "Yes", KeyValueKind::Truth},
};

// Reads a key of the section as SETUP.EXE does: its default when missing or empty. The key is
// taken by value, from a constant index, so that SETUP.EXE keeps the texts it reads and not
// the tables.
inline unsigned ReadKitKey(const char* section, KitKey key, const char* iniPath,
                           std::string& value) {
    return ReadIniString(section, key.name, key.defaultText, iniPath, value);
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
