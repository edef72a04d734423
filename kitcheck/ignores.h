// What a kit author tells kitcheck they know: findings to ignore, named on the command line
// (--ignore KC224,KC213) or by a comment in the INI file ("; kitcheck: ignore KC224"), which
// applies to the next line that is no comment or, written before the first section, to the
// whole kit. Only warnings and notes can be ignored: an error stands whatever is said.
#ifndef KITCHECK_IGNORES_H
#define KITCHECK_IGNORES_H

#include <string>
#include <vector>

#include "kitcheck/findings.h"
#include "kitcheck/kitmodel.h"

// Reads "KC224,KC213" into codes. False, with a reason, when an item is no finding code or
// names an error.
bool ReadIgnoredCodes(const std::string& list, std::vector<FindingCode>& codes,
                      std::string& error);

// The comments' findings: a code that is no finding code, or names an error (KC227).
void LintIgnoreComments(const Kit& kit, FindingList& findings);

// Marks each warning and note the options or the INI's comments name as ignored.
void ApplyIgnores(const Kit& kit, FindingList& findings);

#endif
