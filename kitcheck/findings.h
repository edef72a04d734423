// Findings: what kitcheck reports about a kit, each with a stable code, a severity, a place and
// a one-line message and hint. The codes and their severities are one table (kFindingRules),
// which the SARIF report also lists as its rules; the codes are an enumeration made from the same
// rows (findingrules.def), so a finding can only be made with a code the table holds.
#ifndef KITCHECK_FINDINGS_H
#define KITCHECK_FINDINGS_H

#include <cstddef>
#include <string>
#include <vector>

enum class Severity { Error, Warning, Note };

// The word of a severity: "error", "warning", "note".
const char* SeverityText(Severity severity);

// The finding codes, in the rule table's order: FindingCode::KC101 is the first row.
enum class FindingCode : unsigned char {
#define FINDING_RULE(code, severity, name, summary) code,
#include "kitcheck/findingrules.def"
#undef FINDING_RULE
};

struct FindingRule {
    const char* code;      // KC101...
    Severity severity;
    const char* name;      // a short name, for SARIF: "no-category-section"
    const char* summary;   // one sentence on what the rule finds
};

extern const FindingRule kFindingRules[];
extern const std::size_t kFindingRuleCount;

// The rule of a code: its row of kFindingRules.
const FindingRule& RuleOf(FindingCode code);
// The code as the reports print it: "KC101".
const char* CodeText(FindingCode code);

// Codes of rules that were retired: no rule takes them again, and naming one (to ignore it)
// says which rule finds what it found.
struct RetiredRule {
    const char* code;
    FindingCode successor;
};
extern const RetiredRule kRetiredRules[];
extern const std::size_t kRetiredRuleCount;

// How a finding is ignored: not at all, by --ignore, or by a "; kitcheck: ignore" comment.
enum class IgnoredBy { Nothing, Option, Comment };
// How the reports name it: "option", "comment" (null for Nothing).
const char* IgnoredByName(IgnoredBy by);

struct Finding {
    FindingCode code{};
    Severity severity = Severity::Note;
    std::string file;      // a path of the machine kitcheck runs on
    unsigned line = 0;     // 1-based; 0 for the file as a whole
    unsigned column = 0;   // 1-based, in bytes; 0 with line 0
    std::string message;   // one line; kit texts in their code page, as read
    std::string hint;      // one line: what to do about it
    int codePage = 0;      // the code page of the kit texts in the message; 0: the INI's
    IgnoredBy ignored = IgnoredBy::Nothing;  // a warning or note the author said they know
};

// Findings in the order they are made; Add takes the severity from the rule table.
class FindingList {
public:
    void Add(FindingCode code, const std::string& file, unsigned line, unsigned column,
             const std::string& message, const std::string& hint, int codePage = 0);
    const std::vector<Finding>& All() const { return findings_; }
    std::vector<Finding>& Mutable() { return findings_; }
    // The findings of a severity that are not ignored, and the ignored ones.
    std::size_t Count(Severity severity) const;
    std::size_t CountIgnored() const;
    // Sorted by file, line, column, then code, so reports do not depend on the rules' order.
    void Sort();

private:
    std::vector<Finding> findings_;
};

#endif
