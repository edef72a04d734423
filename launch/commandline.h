// The command-line switches of the utility: /D (debugging), /Q (an unattended run) - any token
// that begins with one of them, in any letter case - and the marker that a run restarted with
// administrator rights carries (the whole token, in any letter case). Every other token is
// ignored.
#ifndef LAUNCH_COMMANDLINE_H
#define LAUNCH_COMMANDLINE_H

#include <string>

// The marker token that the restart with administrator rights appends to the command line.
extern const char kElevatedMarker[];  // "/ELEVATED"

struct CommandSwitches {
    int debug = 0;      // a token beginning with /D
    int quiet = 0;      // a token beginning with /Q
    int restarted = 0;  // the token kElevatedMarker
};

CommandSwitches ParseCommandSwitches(const std::string& commandLine);

// 1 when the command line holds a debug switch, else 0.
int ParseDebugSwitch(const std::string& commandLine);

// Windows build: with /Q, turns the system's own error boxes off for the process
// (SEM_FAILCRITICALERRORS and SEM_NOOPENFILEERRORBOX, added to its error mode); the launched
// program inherits the mode. 1 when it did.
int ApplyUnattendedErrorMode(const std::string& commandLine);

#endif
