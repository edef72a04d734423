// The kit format of one check list entry (a CheckPath or FreeSpace value between its commas):
// the table of entry kinds, and the one parser of an entry's text that SETUP.EXE's list parser
// and kitcheck both use. The text after the prefix of a detection entry (a product code or a
// registry path) may hold macro tokens and environment references, so it is read only once
// they are expanded: by the check as it is tested, and by kitcheck on its described machine.
#ifndef LAUNCH_CHECKENTRY_H
#define LAUNCH_CHECKENTRY_H

#include <cstddef>
#include <string>

#include "host/platform.h"
#include "launch/checkversion.h"

// Every kind of entry: its name, the prefix that makes it (any letter case; none for the two
// path kinds, which are told apart by their number part) and the name reports give it.
#define LAUNCH_CHECK_ENTRY_KINDS(K)                      \
    K(Path, "", "path")                                  \
    K(DiskSpace, "\\DRIVE_", "drive")                    \
    K(MsiProduct, "\\MSI:", "msi")                       \
    K(Registry, "\\REG:", "registry")                    \
    K(Registry64, "\\REG64:", "registry64")              \
    K(FileVersion, "", "file_version")

enum class CheckEntryKind {
#define LAUNCH_KIND_ENUM(name, prefix, report) name,
    LAUNCH_CHECK_ENTRY_KINDS(LAUNCH_KIND_ENUM)
#undef LAUNCH_KIND_ENUM
};

// The prefix of a kind ("" for the path kinds) and its name in reports ("registry64").
const char* CheckEntryPrefix(CheckEntryKind kind);
const char* CheckEntryKindName(CheckEntryKind kind);

// What an entry, stripped of the blanks at its ends, says.
struct CheckEntrySyntax {
    bool givesCheck = false;   // false: nothing to check (";12", "\DRIVE_;5")
    CheckEntryKind kind = CheckEntryKind::Path;
    // The text the log shows: for paths and drives the entry cut at its ';' (a drive without
    // its prefix), as ever; for the detection kinds and versioned paths the entry as written.
    std::string text;
    std::string target;        // what is expanded and tested: without prefix and number part
    int number = -1;           // the size or megabytes of the old kinds; -1 for the others
    bool hasMinimum = false;   // ";>=V" was given and read
    CheckVersion minimum;
    std::string fault;         // why the entry is malformed (never found); empty when it is not
    std::size_t faultAt = 0;   // the byte of the stripped entry where the fault lies
};

// Reads a stripped entry:
// - ";" ends the entry's own text; an empty number part gives -1;
// - "\DRIVE_" makes a disk space check of the rest, and a number part is read as atoi reads it;
// - "\MSI:", "\REG:" and "\REG64:" make detection checks; their number part may only be
//   ">=V" (anything else is malformed);
// - any other entry is a path: ">=V" makes it a file version check, any other number part is
//   read as atoi reads it.
CheckEntrySyntax ParseCheckEntry(const std::string& entry);

// A registry entry's target once expanded: ROOT\Key\Path\Name names a value, ROOT\Key\Path\ a
// key.
struct RegistryTarget {
    int root = kLocalMachine;  // a RegistryRoot (host/platform.h)
    std::string key;        // below the root, without backslashes at its ends
    std::string valueName;  // empty for a key
    bool keyOnly = false;
};

// Empty when the text is such a target, else why not, with `at` the byte of the fault.
std::string ParseRegistryTarget(const std::string& text, RegistryTarget& target, std::size_t& at);

// Empty when the text is a product code ({XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, hexadecimal
// digits in any case), which is then put in capitals as Windows Installer keeps it; else why
// not.
std::string ParseProductCode(std::string& text, std::size_t& at);

// Why the expanded target of a detection entry cannot be read (no product code, no registry
// path, a key given a minimum version), with `at` the byte of the target where the fault lies;
// empty when it can, and for the path kinds.
std::string ExpandedTargetFault(const CheckEntrySyntax& syntax, const std::string& target,
                                std::size_t& at);

#endif
