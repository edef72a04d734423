// How the benchmarks' launchers start the command line they were given: shown, no handles
// inherited, the launcher's environment and folder - the CreateProcessA call SETUP.EXE makes.
#ifndef BENCH_PROGRAMS_STARTCOMMAND_H
#define BENCH_PROGRAMS_STARTCOMMAND_H

#include <windows.h>

inline bool StartCommand(LPSTR commandLine, PROCESS_INFORMATION& process) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    process = PROCESS_INFORMATION();
    return CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process) != 0;
}

#endif
