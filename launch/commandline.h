// The command-line switches of the utility: only /D (any token that begins with /D in any
// letter case) means something; everything else is ignored.
#ifndef LAUNCH_COMMANDLINE_H
#define LAUNCH_COMMANDLINE_H

#include <string>

// 1 when the command line holds a debug switch, else 0.
int ParseDebugSwitch(const std::string& commandLine);

#endif
