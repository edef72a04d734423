/*
 * Splits SETUP.EXE's run log into lines and checks what a scenario expects against them. LogLines
 * gives the vector that ExpectLinesInOrder and ExpectNoLineStarting read. Each failing check fills
 * a LogComparison with a reason and an excerpt that ExcerptFrom takes from two lines before the
 * point of difference. Line renders expected texts through FilledLine.
 */
#include "fieldtest/logexpect.h"

#include <cstdio>

#include "launch/runlogcatalogue.h"

namespace {

const std::size_t kExcerptLines = 12;

// Up to kExcerptLines lines of the log from `from`, each marked as a log line.
std::vector<std::string> ExcerptFrom(const std::vector<std::string>& log, std::size_t from) {
    std::vector<std::string> excerpt;
    for (std::size_t i = from; i < log.size() && excerpt.size() < kExcerptLines; ++i)
        excerpt.push_back("  | " + log[i]);
    // An excerpt is never empty: a log with no lines, or a start past its last line, gets a
    // one-line note instead.
    if (excerpt.empty()) excerpt.push_back(log.empty() ? "  (the log is empty or missing)" : "  (the log ends here)");
    return excerpt;
}

}  // namespace

std::vector<std::string> LogLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::size_t length = end - start;
        // Only a CR just before the LF, or at the very end, is dropped, so "a\r\nb\n" gives "a"
        // and "b" with no empty last line, while "a\n\nb" keeps the empty one between.
        if (length && bytes[start + length - 1] == '\r') --length;
        lines.push_back(bytes.substr(start, length));
        start = end + 1;
    }
    return lines;
}

std::string Line(const char* name, std::initializer_list<std::string> values) {
    return FilledLine(name, values);
}

std::string ExitCodeText(unsigned long code) {
    char text[32];
    std::snprintf(text, sizeof text, "%lu (0x%08lX)", code, code);
    return text;
}

LogComparison ExpectLinesInOrder(const std::vector<std::string>& log,
                                 const std::vector<std::string>& expected) {
    LogComparison comparison;
    std::size_t at = 0;  // the first log line not yet matched
    for (const std::string& line : expected) {
        std::size_t found = at;
        while (found < log.size() && log[found] != line) ++found;
        if (found < log.size()) {
            at = found + 1;
            continue;
        }
        comparison.matches = false;
        bool earlier = false;
        // Only lines before `at` are searched. With log A,B,C and expected B then A, B matches at
        // 1 and sets `at` to 2. A is not found from 2 on but is found at 0, so the reason says it
        // came earlier.
        for (std::size_t i = 0; i < at && !earlier; ++i) earlier = log[i] == line;
        comparison.reason = "expected the log line \"" + line + "\"" +
                            (earlier ? ", which came earlier than expected" : "");
        comparison.excerpt = ExcerptFrom(log, at > 2 ? at - 2 : 0);
        return comparison;
    }
    return comparison;
}

LogComparison ExpectNoLineStarting(const std::vector<std::string>& log, const std::string& prefix) {
    LogComparison comparison;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].compare(0, prefix.size(), prefix) != 0) continue;
        comparison.matches = false;
        comparison.reason = "expected no log line beginning \"" + prefix + "\"";
        comparison.excerpt = ExcerptFrom(log, i > 2 ? i - 2 : 0);
        return comparison;
    }
    return comparison;
}
