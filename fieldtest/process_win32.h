// Starting SETUP.EXE and the zip's programs as the scenarios need them: plainly (as a script or
// a deployment tool does), with the limited token of an administrator under UAC, or on the
// desktop of a window station made without WSF_VISIBLE (as a service's is); and waiting for
// them with a limit, so that a hung program never hangs the field test.
#ifndef FIELDTEST_PROCESS_WIN32_H
#define FIELDTEST_PROCESS_WIN32_H

#include <string>
#include <utility>
#include <vector>

#include "host/handle_win32.h"
#include "host/windows_include.h"

enum class StartAs {
    Plain,          // CreateProcessW with the field test's own token
    LimitedToken,   // the limited token of this administrator (limitedtoken_win32.h)
    HiddenStation,  // on a desktop of a new window station without WSF_VISIBLE
};

struct ProgramStart {
    std::string commandLine;  // UTF-8, program first (quoted where it holds blanks)
    std::string folder;       // the current folder it starts in; empty: the field test's
    StartAs as = StartAs::Plain;
    std::vector<std::pair<std::string, std::string>> environment;  // added to the field test's
};

struct StartedProgram {
    Handle process;
    DWORD error = 0;      // the start's error when it failed
    std::string failure;  // the call that failed, with its error
    bool Started() const { return process.IsSet(); }
};

// Fills `started` (whose process is unset on entry).
void StartProgram(const ProgramStart& start, StartedProgram& started);

struct ProgramEnd {
    bool ended = false;  // false: still running after the limit; it was ended by force
    DWORD exitCode = 0;
};

// Waits up to `milliseconds`; a program still running then is ended (exit code 1).
ProgramEnd WaitForProgram(const Handle& process, DWORD milliseconds);

// A command line of a program and its arguments, the program quoted.
std::string CommandLineOf(const std::string& program, const std::string& arguments);

#endif
