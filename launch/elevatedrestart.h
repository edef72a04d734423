// The restart with administrator rights: an administrator under UAC runs the kit with a limited
// token, and a kit whose "Windows NT - Privileged" section installs asks Windows to start
// SETUP.EXE again elevated ("runas"), with the marker token on its command line so that the
// new run never restarts, and waits for it as for a launched program.
#ifndef LAUNCH_ELEVATEDRESTART_H
#define LAUNCH_ELEVATEDRESTART_H

#include <string>

class OwnProgramFile;
class RunLog;
struct RunStart;

// ShellExecuteExA's ERROR_CANCELLED: the user declined the consent prompt.
const unsigned long kElevationDeclined = 1223;

struct RestartRequest {
    std::string program;     // SETUP.EXE's full path, by UNC on a mapped network drive and
                             // by the path it stands for on a SUBST drive
    std::string parameters;  // its own command line, then the marker token
    std::string folder;      // the kit folder, the same way
    const OwnProgramFile* ownFile = nullptr;  // the program's file, held since the run began
};

struct RestartOutcome {
    int started = 0;             // 1 when the elevated run was started
    unsigned long error = 0;     // when not started: the system's error code
    int ended = 0;               // 1 when it ran to its end (0: the session ended first)
    unsigned long exitCode = 0;  // its exit code, when it ended
};

// 1 when this run could come to restart itself elevated, before anything asks the token: the
// NT family from Windows Vista on (UAC), no /Q (a consent prompt is a box), no marker (no loop
// where "runas" hands back a limited token again, as Wine's does), and Elevate of [Control]
// not false. Such a run holds its own file from its start (OwnProgramFile).
int CouldRestartElevated(const RunStart& start);

// 1 when this run may restart itself elevated: the limited token of an administrator (which
// exists from Windows Vista on, so every such run could restart), no /Q, no marker, and
// Elevate of [Control] not false.
int MayRestartElevated(const RunStart& start);

// The program's own file as the restart names it before UniversalPath: the kit folder in its
// 8.3 form and the program's own file name.
std::string OwnProgramPath(const RunStart& start);

// The restart of this run: the program in the kit folder (its 8.3 form and the program's own
// file name), the folder, each by the path a SUBST drive stands for and by UNC where the
// platform names one (UniversalPath), the command line as received followed by the marker,
// and the run's own file held.
RestartRequest BuildRestartRequest(const RunStart& start);

// Windows build: ShellExecuteExA with the verb "runas", then a wait in the cycles of
// LaunchAndWait, honouring session end but writing no "Waiting..." lines (the elevated run
// writes to the same log). Nothing is started unless the request's own file is the running
// program under the request's path (OwnProgramFile::RestartFault): the outcome's error is then
// that fault.
RestartOutcome RestartElevated(const RestartRequest& request, RunLog& log);

#endif
