// The restart with administrator rights: an administrator under UAC runs the kit with a limited
// token, and a kit whose "Windows NT - Privileged" section installs asks Windows to start
// SETUP.EXE again elevated ("runas"), with the marker token on its command line so that the
// new run never restarts, and waits for it as for a launched program.
#ifndef LAUNCH_ELEVATEDRESTART_H
#define LAUNCH_ELEVATEDRESTART_H

#include <string>

class RunLog;
struct RunStart;

// ShellExecuteExA's ERROR_CANCELLED: the user declined the consent prompt.
const unsigned long kElevationDeclined = 1223;

struct RestartRequest {
    std::string program;     // SETUP.EXE's full path, by UNC on a mapped network drive
    std::string parameters;  // its own command line, then the marker token
    std::string folder;      // the kit folder, the same way
};

struct RestartOutcome {
    int started = 0;             // 1 when the elevated run was started
    unsigned long error = 0;     // when not started: the system's error code
    int ended = 0;               // 1 when it ran to its end (0: the session ended first)
    unsigned long exitCode = 0;  // its exit code, when it ended
};

// 1 when this run may restart itself elevated: the NT family with the limited token of an
// administrator, no /Q (a consent prompt is a box), no marker (no loop where "runas" hands back
// a limited token again, as Wine's does), and Elevate of [Control] not false.
int MayRestartElevated(const RunStart& start);

// The restart of this run: the program in the kit folder (its 8.3 form and the program's own
// file name), the folder, each by UNC where the platform names one, and the command line as
// received followed by the marker.
RestartRequest BuildRestartRequest(const RunStart& start);

// Windows build: ShellExecuteExA with the verb "runas", then a wait in the cycles of
// LaunchAndWait, honouring session end but writing no "Waiting..." lines (the elevated run
// writes to the same log).
RestartOutcome RestartElevated(const RestartRequest& request, RunLog& log);

#endif
