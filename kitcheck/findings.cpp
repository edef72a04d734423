// The rule table and the finding list.
#include "kitcheck/findings.h"

#include <algorithm>
#include <tuple>

#include "launch/kitformat.h"

// Each row of findingrules.def becomes one FindingRule in file order, the order the FindingCode
// enumeration is built in, so an enumerator's value indexes its row.
constexpr FindingRule kFindingRules[] = {
#define FINDING_RULE(code, severity, name, summary) {#code, Severity::severity, name, summary},
#include "kitcheck/findingrules.def"
#undef FINDING_RULE
};

// Each retired code is paired with the rule that now finds what it found; ignores.cpp names that
// successor when a retired code is given to ignore.
constexpr RetiredRule kRetiredRules[] = {
    {"KC211", FindingCode::KC115},  // a warning until the macro token in Command became an error
};
const std::size_t kRetiredRuleCount = sizeof(kRetiredRules) / sizeof(kRetiredRules[0]);

namespace {

// Exact byte equality of two NUL-terminated strings, usable in constant expressions.
constexpr bool SameText(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// No rule takes a retired code.
constexpr bool RetiredCodesUnused() {
    for (const RetiredRule& retired : kRetiredRules)
        for (const FindingRule& rule : kFindingRules)
            if (SameText(retired.code, rule.code)) return false;
    return true;
}

// Compares as unsigned bytes; a proper prefix sorts first because its NUL is smaller than any
// byte, so "KC10" comes before "KC101".
constexpr bool TextBefore(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

constexpr bool CodesAscend() {
    // The comparison is strict, so two rows with the same code also fail the assertion.
    for (std::size_t i = 1; i < sizeof(kFindingRules) / sizeof(kFindingRules[0]); ++i)
        if (!TextBefore(kFindingRules[i - 1].code, kFindingRules[i].code)) return false;
    return true;
}

// Whether the text holds the number in decimal, as a word of its own.
constexpr bool NamesNumber(const char* text, unsigned long number) {
    char digits[24] = {};
    int length = 0;
    // The digits are written from the end: 204 gives length 3 and "204", and zero gives the single
    // digit "0" because the length loop runs at least once.
    for (unsigned long rest = number; length == 0 || rest; rest /= 10) ++length;
    for (int i = length - 1; i >= 0; --i, number /= 10) digits[i] = char('0' + number % 10);
    for (const char* at = text; *at; ++at) {
        // A match may start only after a non-digit and must end before one, so 4096 is not found
        // in "14096" or "40960".
        if (at > text && at[-1] >= '0' && at[-1] <= '9') continue;
        int i = 0;
        while (i < length && at[i] == digits[i]) ++i;
        if (i == length && !(at[i] >= '0' && at[i] <= '9')) return true;
    }
    return false;
}

}  // namespace

// A summary that names a limit of the kit format names the limit SETUP.EXE has.
static_assert(NamesNumber(kFindingRules[static_cast<std::size_t>(FindingCode::KC104)].summary,
                          kValueLengthLimit),
              "findingrules.def: KC104's summary must name the value length limit");

// FindingList::Sort orders findings of one place by their code's enumerator; with the rows in
// ascending code order, that is the order of the codes' texts.
static_assert(RetiredCodesUnused(), "findingrules.def: a retired code is never reused");

static_assert(CodesAscend(), "findingrules.def: the rows must stand in ascending code order");

const std::size_t kFindingRuleCount = sizeof(kFindingRules) / sizeof(kFindingRules[0]);

const char* SeverityText(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        return "note";
    }
    // A value outside the three enumerators falls through the switch and reads as "note".
    return "note";
}

const char* IgnoredByName(IgnoredBy by) {
    return by == IgnoredBy::Option ? "option" : by == IgnoredBy::Comment ? "comment" : nullptr;
}

const FindingRule& RuleOf(FindingCode code) {
    // The enumerator's value is the row index, as the table and the enumeration come from the same
    // rows.
    return kFindingRules[static_cast<std::size_t>(code)];
}

const char* CodeText(FindingCode code) { return RuleOf(code).code; }

void FindingList::Add(FindingCode code, const std::string& file, unsigned line, unsigned column,
                      const std::string& message, const std::string& hint, int codePage) {
    Finding finding;
    finding.code = code;
    finding.severity = RuleOf(code).severity;
    finding.file = file;
    finding.line = line;
    finding.column = line ? column : 0;
    finding.message = message;
    finding.hint = hint;
    finding.codePage = codePage;
    findings_.push_back(std::move(finding));
}

// Ignored findings are left out of every severity's count; CountIgnored counts them apart.
std::size_t FindingList::Count(Severity severity) const {
    return std::size_t(std::count_if(findings_.begin(), findings_.end(),
                                     [&](const Finding& f) {
                                         return f.severity == severity &&
                                                f.ignored == IgnoredBy::Nothing;
                                     }));
}

std::size_t FindingList::CountIgnored() const {
    return std::size_t(std::count_if(findings_.begin(), findings_.end(), [](const Finding& f) {
        return f.ignored != IgnoredBy::Nothing;
    }));
}

void FindingList::Sort() {
    // stable_sort keeps findings equal in file, line, column and code in the order Add made them;
    // code compares by its enumerator.
    std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.file, a.line, a.column, a.code) <
               std::tie(b.file, b.line, b.column, b.code);
    });
}
