// LaunchAndWait on Windows: one launcher per call, polled in cycles of up to 100 ms on the
// process handle plus a 200 ms pause, with the stop flag read and the main thread's message
// queue drained in every cycle. It never terminates the child; it only stops watching it.
#include "launch/launchwait.h"

#include <memory>

#include "host/platform.h"
#include "host/systemfunctions_win32.h"
#include "host/text.h"
#include "host/windows_include.h"
#include "launch/applauncher.h"
#include "launch/runlog.h"
#include "launch/runlogtext.h"
#include "launch/runresult.h"
#include "launch/sharedstate.h"
#include "launch/windelay.h"

static_assert(kShowChild == SW_SHOWNORMAL && kHideChild == SW_HIDE,
              "the show values go to the child's STARTUPINFO as they are");

namespace {

const DWORD kPollPauseMs = 200;  // the pause of every wait cycle, after the look at the child

// Hands every message waiting in the main thread's queue on, so that the utility answers its
// own messages while the child runs. Without USER32 the thread has no message queue.
void DrainMessageQueue(RunLog& log) {
    const User32Functions* user = User32();
    if (!user) return;
    MSG message;
    while (user->PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        log << kLogWaitMessage << unsigned(message.message) << kLogWaitMessageEnd;
        user->TranslateMessage(&message);
        user->DispatchMessageA(&message);
    }
}

}  // namespace

int WaitForLaunched(AppLauncher& launcher, int writeProgress, RunLog& log,
                    unsigned long* exitCode) {
    WaitCadence cadence;
    for (;;) {
        if (launcher.Poll(exitCode)) return 1;
        if (writeProgress && cadence.Tick()) log << kLogWaiting << Endl;
        if (g_shared.stopFlag.load()) return 0;
        WinDelay pause(kPollPauseMs);
        DrainMessageQueue(log);
    }
}

int LaunchAndWait(const char* command, int showValue, RunLog& log, unsigned long* result) {
    unsigned long ignored = 0;
    unsigned long& outcome = result ? *result : ignored;
    std::string commandLine;
    unsigned needed = 0;
    if (!ExpandCommandLine(command, commandLine, needed)) {
        // Launching a cut command line could start another program than the kit names.
        if (needed == 0)
            log << kLogLaunchNotExpanded << Endl;
        else
            log << kLogLaunchTooLong << needed << kLogLaunchTooLongLimit << kCommandLineLimit
                << kLogNothingLaunched << Endl;
        outcome = kResultCommandTooLong;
        return 0;
    }

    std::unique_ptr<AppLauncher> launcher(NewOrNull<AppLauncher>(commandLine));
    if (!launcher) {
        log << kLogLaunchNoMemory;
        outcome = kResultNoMemory;
        return 0;
    }
    log << kLogLaunching << OneLine(commandLine) << Endl;

    int status = 0;
    if (!launcher->Launch(showValue, &status)) {
        log << kLogLaunchFailed << status << kLogLaunchFailedEnd << Endl;
        outcome = LaunchFailureResult(static_cast<unsigned>(status));
        return 0;
    }

    unsigned long exitCode = 0;
    if (WaitForLaunched(*launcher, 1, log, &exitCode)) {
        log << kLogCommandExitCode << FormatExitCode(exitCode) << Endl;
        outcome = exitCode;
    } else {
        outcome = kResultShutdown;
    }
    return 1;
}
