// LaunchAndWait runs the launch script's command as a child process and waits for it, keeping
// the main thread's message queue served and giving up when the session ends. The expansion of
// the command and the cadence of the progress line are plain logic beside it.
#ifndef LAUNCH_LAUNCHWAIT_H
#define LAUNCH_LAUNCHWAIT_H

#include <string>

class AppLauncher;
class RunLog;

// The show values of the child's window: SW_SHOWNORMAL and SW_HIDE.
const int kShowChild = 1;
const int kHideChild = 0;

// Expands the command, starts it with the show value (kShowChild or kHideChild) and waits
// until it ends or the stop flag is raised; a child that ran to its end has its exit code
// logged ("Command exit code : 3010 (0x00000BC2)"). 1 when a child was started, 0 when none
// was. The run's result (launch/runresult.h) goes through the pointer when given: the child's
// exit code, kResultShutdown when the wait was given up, or why nothing was launched.
int LaunchAndWait(const char* command, int showValue, RunLog& log,
                  unsigned long* result = nullptr);

// Waits for a started launcher's process in the cycles of LaunchAndWait, writing "Waiting..."
// lines when writeProgress is 1. 1 with the exit code stored when the process ended; 0 when the
// stop flag ended the wait first.
int WaitForLaunched(AppLauncher& launcher, int writeProgress, RunLog& log,
                    unsigned long* exitCode);

// Room for an expanded command line: a 1000-byte buffer first; a longer expansion gets the
// room it needs up to the system's command-line limit of 32,767 characters with the NUL.
const unsigned kCommandBufferSize = 1000;
const unsigned kCommandLineLimit = 32767;

// Expands environment references (%NAME%) in the command. 1 with the whole expansion in out;
// 0 when it fails or does not fit the command-line limit (needed then holds the size asked
// for, with the NUL, or 0 when the system could not expand at all). A truncated expansion is
// never handed back.
int ExpandCommandLine(const char* command, std::string& out, unsigned& needed);

// Says in which wait cycles "Waiting..." is written: the first, then every 150th (a cycle lasts
// about 300 ms, so about every 45 seconds).
class WaitCadence {
public:
    static const unsigned kCycles = 150;
    // Called once per cycle: true when this cycle writes the line.
    bool Tick() {
        bool write = counter_ == 0;
        if (++counter_ == kCycles) counter_ = 0;
        return write;
    }

private:
    unsigned counter_ = 0;  // cycles since the last line, 0 to 149
};

#endif
