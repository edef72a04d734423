// What SETUP.EXE will do with a kit, category by category, worked out by SETUP.EXE's own code
// (the category names, the INI reads, the check list parser, macro expansion, the truth test,
// the debug decision, the translator) on the machine the options describe. Nothing of the kit
// is run and no path is tested.
#ifndef KITCHECK_EXPLAIN_H
#define KITCHECK_EXPLAIN_H

#include <map>
#include <string>
#include <vector>

#include "identity/lookupcheck.h"
#include "launch/checkentry.h"
#include "kitcheck/kitmodel.h"
#include "launch/kitformat.h"
#include "launch/run.h"

struct IniKey;
struct IniSection;

// One entry of a CheckPath or FreeSpace value as SETUP.EXE parses it.
struct CheckEntry {
    std::string written;    // the entry between the separators, without blanks at its ends
    unsigned column = 0;    // where it stands on the value's line (its first byte past blanks)
    bool givesCheck = false;  // false: the entry gives no check (";12", "\DRIVE_;12", blanks)
    bool drive = false;     // a disk space check (the entry begins with \DRIVE_)
    CheckEntryKind kind = CheckEntryKind::Path;
    std::string text;       // the check's text as the log shows it
    int number = -1;        // -1 when the entry gives none
    // Path checks and the detection kinds: the path or target SETUP.EXE tests (macros, then
    // environment references); expanded is false when the references cannot be expanded whole
    // (the check then never holds).
    bool expanded = false;
    std::string path;
    // Detection kinds: the minimum version as written ("" for none), and why the entry is
    // malformed (never found), with the byte of the written entry where that lies.
    std::string minimum;
    std::string fault;
    unsigned faultOffset = 0;
    // Disk space checks: the drive letter asked for ('\0' when the text's first character,
    // after its environment references, is no letter) and the text after expansion.
    char driveLetter = '\0';
    std::string driveText;
};

// A key's value as SETUP.EXE reads it, where it stands, and what SETUP.EXE makes of it by the
// key's kind.
struct ReadValue {
    std::string value;            // as ReadIniString gives it (default when missing or empty)
    const IniKey* key = nullptr;  // the line Windows answers from; null when there is none
    unsigned valueColumn = 0;     // the first byte of the value SETUP.EXE gets (past a quote)
    int truth = 0;                // a truth key: IsIniTrue of the value
    int word = 0;                 // a choice: the index of the word it reads as (ChoiceOf)
};

// The values of one section's keys, by the kit format's row (kKitKeys); the keys of the other
// section stay unread.
struct SectionValues {
    ReadValue of[kKitKeyCount];
    const ReadValue& operator[](KitKeyIndex key) const { return of[key]; }
};

// An outcome an unattended run (/Q) can end with in a category, and the exit code it gives.
struct QuietExit {
    const char* outcome;  // in words: "already installed", "not enough disk space", ...
    long code;            // the exit code, or kOwnExitCode / kStartError
};
const long kOwnExitCode = -1;  // the launched program's own exit code
const long kStartError = -2;   // the error code of the launch that failed (2, 3, 5, 193...)

struct CategoryExplanation {
    std::string name;                       // the section name, as OsCategory gives it
    const IniSection* section = nullptr;    // the section Windows reads; null when missing
    SectionValues keys;                     // the category section's keys
    bool nothingToDo = false;               // neither Command nor MessageText
    // The command as the child receives it: environment references expanded. expandOk is
    // false when it cannot be expanded within the command-line limit (nothing is launched).
    std::string launched;
    bool expandOk = true;
    std::string shownTitle;                 // the title the box shows (the default included)
    std::vector<CheckEntry> pathChecks;     // CheckPath entries
    std::vector<CheckEntry> spaceChecks;    // FreeSpace entries
    std::vector<QuietExit> quietExits;      // each outcome SETUP.EXE /Q can end with here
};

struct LookupFileEntry {
    int language = 0;          // 0-6
    std::string name;          // as SETUP.EXE names it, RuzIreDE.LKP
    std::string hostPath;      // where it lies in the kit
    KitPathKind kind = KitPathKind::File;
    int codePage = 1252;       // the code page it is read in
    // For a file: whether it could be read whole (a FIFO or a device is never opened), and
    // its reading as SETUP.EXE reads it.
    KitFileStatus status = KitFileStatus::NotAFile;
    LookupFileCheck check;
};

struct KitExplanation {
    std::vector<CategoryExplanation> categories;  // in the order of kCategorySections
    SectionValues control;      // the keys of section Control
    int debug = 0;              // EnableDebug's truth value (no /D)
    int logAlways = 0;          // Log's truth value: every run logs, Visible still decides
    int elevate = 1;            // Elevate's truth value: a limited administrator may restart
    // Whether an administrator under UAC (a limited token) is asked for administrator rights,
    // and what the run does then, in words.
    bool uacPrompted = false;
    std::string uac;
    std::string logPath;        // the run log SETUP.EXE writes with debugging on
    std::string logPlace;       // where the run log goes, in words
    std::vector<LookupFileEntry> lookupFiles;  // the utility's lookup files the kit holds
    int forcedLanguage = -1;    // the language they force, or -1: the user's locale decides
    std::map<std::string, std::string> versionTexts;  // language code -> the banner's text
};

// A language's name in English ("German" for 2).
const char* LanguageName(int language);

// Where a debug run writes its log, in words: beside the kit, and in the user's temporary folder
// (as %TEMP%) with the line written before its banner there when the kit folder cannot be
// written or has no name in the ANSI code page.
std::string DescribeRunLogPlace(RunStart start);

// The outcomes of one category that an unattended run can end with, and their exit codes.
std::vector<QuietExit> QuietExitsOf(const CategoryExplanation& category);

KitExplanation ExplainKit(const Kit& kit);

#endif
