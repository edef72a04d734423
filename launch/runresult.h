// The result of a run: one code for every way a run can end. An unattended run (/Q) exits with
// it, so that a deployment tool learns what happened; any other run exits with 0. The codes
// are Windows' own error numbers where one names the outcome.
#ifndef LAUNCH_RUNRESULT_H
#define LAUNCH_RUNRESULT_H

#include <string>

const unsigned long kResultDone = 0;              // ran to its end, or already installed
const unsigned long kResultNoMemory = 8;          // ERROR_NOT_ENOUGH_MEMORY
const unsigned long kResultNothingToLaunch = 50;  // ERROR_NOT_SUPPORTED: no Command here
const unsigned long kResultDiskFull = 112;        // ERROR_DISK_FULL: a FreeSpace check failed
const unsigned long kResultCommandTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE
const unsigned long kResultSealBroken = 323;      // ERROR_DATA_CHECKSUM_ERROR
const unsigned long kResultShutdown = 1115;       // ERROR_SHUTDOWN_IN_PROGRESS: wait given up

// The result of a launch that the system refused: its error code, or 1 when it gave none.
unsigned long LaunchFailureResult(unsigned long error);

// An exit code as the log writes it: "3010 (0x00000BC2)".
std::string FormatExitCode(unsigned long code);

#endif
