// The catalogue of the run log's lines: each line SETUP.EXE writes, as the texts of
// launch/runlogtext.h it is written from and the values between them. SETUP.EXE itself does not
// link it; the tests render from it the lines they expect, hold the guide's table of lines
// (docs/run-log.md) against it, and hold kitrun's Python module of line patterns
// (kitrun/kitrun/loglines.py) against it.
#ifndef LAUNCH_RUNLOGCATALOGUE_H
#define LAUNCH_RUNLOGCATALOGUE_H

#include <initializer_list>
#include <string>

// What stands between two fixed texts of a line.
enum class LogValue {
    None,      // the piece is a fixed text
    Text,      // a text from outside SETUP.EXE, quoted within one line: a kit value, an
               // argument, the environment, a registry value or a built-in text of several
               // lines (a path, a command, a reason); its CR and LF are written marked
    OwnText,   // a text of one line that SETUP.EXE makes itself (a category, a library's
               // name, the run date)
    Number,    // a decimal number, signed
    Hex,       // a number in lower-case hexadecimal digits
    ExitCode,  // an exit code: "<n> (0x<8 upper-case hexadecimal digits>)"
    Constant,  // a value the code fixes (a section name, a limit), shown as it is written
};

// A fixed text, a value, or a printf format with one conversion of a value (the agent
// window's line).
struct LogPiece {
    const char* text;   // the fixed text or format (a trailing line end is not part of the
                        // line); null for a value
    LogValue value;     // None for a fixed text
    const char* shown;  // how the guide's table shows the value: "<path>", "i", "...", "81"
};

struct LogLineEntry {
    const char* name;    // the line's name in kitrun/kitrun/loglines.py
    bool inGuideTable;   // the guide's table of lines has it (the banner's lines stand apart)
    LogPiece pieces[8];  // ended by a piece without text
};

// Every line, in the order the guide's table names them (the banner's lines first).
const LogLineEntry* RunLogLines(std::size_t* count);
// Every reason a malformed check entry's line gives, as a line of its own (the value of
// CHECK_PATH_MALFORMED and DISK_SPACE_MALFORMED).
const LogLineEntry* MalformedReasons(std::size_t* count);
// A line or a malformed entry's reason of that name; null when there is none.
const LogLineEntry* FindRunLogLine(const std::string& name);

// The line as the guide's table writes it: "Check path [i] found : <path> (<n>). Package ...".
std::string GuideForm(const LogLineEntry& line);
// The line as kitrun's module writes it, each value as {text}, {number}, {hex} or {exitcode}:
// "Check path [{number}] found : {text} ({number}). Package already installed".
std::string PatternForm(const LogLineEntry& line);
// The line with its values, in order (a Constant takes none): what SETUP.EXE writes for them.
std::string FilledLine(const LogLineEntry& line, std::initializer_list<std::string> values);
std::string FilledLine(const std::string& name, std::initializer_list<std::string> values = {});

#endif
