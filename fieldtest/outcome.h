// What one scenario of the field test found: passed, failed or skipped, with the reason a
// reader needs and, on failure, the lines of SETUP.EXE's run log around where it differed.
#ifndef FIELDTEST_OUTCOME_H
#define FIELDTEST_OUTCOME_H

#include <string>
#include <vector>

enum class Verdict { Passed, Failed, Skipped };

// "passed", "failed", "skipped".
const char* VerdictName(Verdict verdict);

struct Outcome {
    Verdict verdict = Verdict::Passed;
    std::string reason;                // failed: what differed; skipped: why (a skip reason)
    std::string note;                  // what the scenario saw that is worth knowing, any verdict
    std::vector<std::string> excerpt;  // failed: the log lines where it differed
};

#endif
