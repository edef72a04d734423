// The error mode of an unattended run: a box about a drive without media or a missing file
// would wait for a user who is not there.
#include "launch/commandline.h"

#include "host/windows_include.h"

int ApplyUnattendedErrorMode(const std::string& commandLine) {
    if (!ParseCommandSwitches(commandLine).quiet) return 0;
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetErrorMode(previous | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    return 1;
}
