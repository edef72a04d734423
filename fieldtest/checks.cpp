/*
 * Gathers the checks of one scenario into an Outcome. That, Lines and NoLine each test one
 * expectation, report a failure through Fail, and return whether it held, so a caller can skip
 * checks that depend on it. Result turns the recorded failure and the notes into the verdict.
 */
#include "fieldtest/checks.h"

#include "fieldtest/logexpect.h"

bool Checks::That(bool holds, const std::string& expectation) {
    if (!holds) Fail("expected " + expectation, {});
    return holds;
}

bool Checks::Lines(const std::string& log, const std::vector<std::string>& expected,
                   const std::string& run) {
    const LogComparison comparison = ExpectLinesInOrder(LogLines(log), expected);
    if (!comparison.matches) Fail(run + ": " + comparison.reason, comparison.excerpt);
    return comparison.matches;
}

bool Checks::NoLine(const std::string& log, const std::string& prefix, const std::string& run) {
    const LogComparison comparison = ExpectNoLineStarting(LogLines(log), prefix);
    if (!comparison.matches) Fail(run + ": " + comparison.reason, comparison.excerpt);
    return comparison.matches;
}

void Checks::Note(const std::string& text) { notes_.push_back(text); }

void Checks::Fail(const std::string& reason, const std::vector<std::string>& excerpt) {
    // Only the first failure is kept: later ones return here, so the reason and excerpt always
    // describe the earliest expectation that broke.
    if (failed_) return;
    failed_ = true;
    reason_ = reason;
    excerpt_ = excerpt;
}

Outcome Checks::Result() const {
    Outcome outcome;
    outcome.verdict = failed_ ? Verdict::Failed : Verdict::Passed;
    outcome.reason = reason_;
    outcome.excerpt = excerpt_;
    // Notes are joined with "; " between them: notes "a" and "b" give "a; b", and no notes leave
    // the note empty.
    for (const std::string& note : notes_) outcome.note += (outcome.note.empty() ? "" : "; ") + note;
    return outcome;
}

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Passed: return "passed";
    case Verdict::Failed: return "failed";
    case Verdict::Skipped: return "skipped";
    }
    // Reached only for a value outside the three named cases, which is reported as failed.
    return "failed";
}
