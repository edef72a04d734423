// The three forms of kitcheck's report. Each holds the same findings and the state of the
// utility's seal; the text and JSON forms also hold the explanation, and say which values the
// check used.
#ifndef KITCHECK_REPORT_H
#define KITCHECK_REPORT_H

#include <ostream>

#include "kitcheck/explain.h"
#include "kitcheck/findings.h"
#include "kitcheck/kitmodel.h"
#include "kitcheck/kitsealing.h"

struct KitReport {
    const Kit& kit;
    const KitExplanation& explanation;
    const FindingList& findings;
    const KitSealReport& seal;
};

// One line per finding (FILE:LINE:COL: SEVERITY: MESSAGE [CODE]), then the explanation as a
// table per category. colour: severities in colour (for a terminal).
void WriteTextReport(const KitReport& report, std::ostream& out, bool colour);
// One JSON object (its members in docs/kitcheck.md, "The JSON report").
void WriteJsonReport(const KitReport& report, std::ostream& out);
// SARIF 2.1.0: one run, the rule table as its rules, a result per finding.
void WriteSarifReport(const KitReport& report, std::ostream& out);

class JsonWriter;
// The "seal" object of the JSON report, which the SARIF report carries as a run property.
void WriteSealObject(JsonWriter& json, const KitReport& report);

// A finding's message and hint in UTF-8, control characters escaped.
std::string FindingText(const KitReport& report, const Finding& finding, const std::string& text);

#endif
