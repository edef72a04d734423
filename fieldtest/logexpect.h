// The run log as the scenarios read it, and the comparison of what they expect with what it
// holds. Expected lines are rendered from the catalogue of run-log lines
// (launch/runlogcatalogue.h), so no line is written a second time here.
#ifndef FIELDTEST_LOGEXPECT_H
#define FIELDTEST_LOGEXPECT_H

#include <initializer_list>
#include <string>
#include <vector>

// The log's lines, without their line ends (CR LF or LF).
std::vector<std::string> LogLines(const std::string& bytes);

// A line of the catalogue with its values: Line("COMMAND_EXIT_CODE", {ExitCodeText(3010)}).
std::string Line(const char* name, std::initializer_list<std::string> values = {});
// An exit code as the log writes it: "3010 (0x00000BC2)".
std::string ExitCodeText(unsigned long code);

struct LogComparison {
    bool matches = true;
    std::string reason;                // the line that was not where it was expected, and why
    std::vector<std::string> excerpt;  // the log lines where the difference lies
};

// Each expected line as a whole line of the log, in this order; other lines may stand between
// them (the agent thread's lines come when they come).
LogComparison ExpectLinesInOrder(const std::vector<std::string>& log,
                                 const std::vector<std::string>& expected);
// No line of the log begins with `prefix`.
LogComparison ExpectNoLineStarting(const std::vector<std::string>& log, const std::string& prefix);

#endif
