// The rules that turn a kit and its explanation into findings, one file per part of the kit:
// the INI file's sections, keys and encoding; the check lists; the commands; the lookup files.
#ifndef KITCHECK_RULES_H
#define KITCHECK_RULES_H

#include <string>

#include "kitcheck/explain.h"
#include "kitcheck/findings.h"
#include "kitcheck/kitmodel.h"

// The INI file as a whole: its encoding, its sections, and each key SETUP.EXE reads by its kind
// (unknown, doubled, cut and quoted keys; truth words).
void LintIniFile(const Kit& kit, const KitExplanation& explanation, FindingList& findings);
void LintLookupFiles(const Kit& kit, const KitExplanation& explanation, FindingList& findings);

// The rules of single keys, which kitcheck's key table (kitcheck/keytable.h) names for them.
void LintDebugEnabled(const Kit& kit, const KitExplanation& explanation, FindingList& findings);
void LintElevateOff(const Kit& kit, const KitExplanation& explanation, FindingList& findings);
void LintPathChecks(const Kit& kit, const KitExplanation& explanation, FindingList& findings);
void LintSpaceChecks(const Kit& kit, const KitExplanation& explanation, FindingList& findings);
void LintCommands(const Kit& kit, const KitExplanation& explanation, FindingList& findings);

// Every rule, the findings sorted by place.
FindingList LintKit(const Kit& kit, const KitExplanation& explanation);

// A kit text quoted in a message: in single quotes, as written (the reports escape it).
std::string Quoted(const std::string& text);

// What a Windows path (after expansion) is anchored to. A full path names one object on every
// machine: a drive and its root (C:\, C:/) or a UNC share (\\server\share). The others are
// read against the process's current drive or folder: RootRelative (\Windows\x, on the
// current drive), DriveRelative (C:x, in the current folder of drive C) and Relative (x\y).
enum class PathAnchor { Full, RootRelative, DriveRelative, Relative };
PathAnchor AnchorOf(const std::string& path);

#endif
