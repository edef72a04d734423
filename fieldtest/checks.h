// The checks of one scenario: each says what was expected; the first that fails makes the
// scenario's reason and excerpt, and the ones after it still run (they add nothing). Notes
// are what a passed scenario reports beside its verdict.
#ifndef FIELDTEST_CHECKS_H
#define FIELDTEST_CHECKS_H

#include <string>
#include <vector>

#include "fieldtest/outcome.h"

class Checks {
public:
    // `expectation` says what should hold, in words: "the child ran in the kit folder".
    bool That(bool holds, const std::string& expectation);
    // The log (its bytes) holds these lines in this order; `run` names the run ("/Q run").
    bool Lines(const std::string& log, const std::vector<std::string>& expected,
               const std::string& run);
    // No line of the log begins with `prefix`.
    bool NoLine(const std::string& log, const std::string& prefix, const std::string& run);
    void Note(const std::string& text);

    bool Failed() const { return failed_; }
    Outcome Result() const;

private:
    void Fail(const std::string& reason, const std::vector<std::string>& excerpt);

    bool failed_ = false;
    std::string reason_;
    std::vector<std::string> excerpt_;
    std::vector<std::string> notes_;
};

#endif
