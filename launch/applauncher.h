// AppLauncher starts one child process and watches it until it ends. It never terminates the
// child: destroying a launcher whose child still runs only lets go of the handles.
#ifndef LAUNCH_APPLAUNCHER_H
#define LAUNCH_APPLAUNCHER_H

#include <string>

#include "host/handle_win32.h"
#include "host/windows_include.h"

class AppLauncher {
public:
    // The command line is the whole line handed to the system, program name first.
    explicit AppLauncher(const std::string& commandLine);
    virtual ~AppLauncher();
    AppLauncher(const AppLauncher&) = delete;
    AppLauncher& operator=(const AppLauncher&) = delete;

    // Starts the child with the show value (SW_SHOWNORMAL or SW_HIDE). 1 on success; 0 on
    // failure. The status, when given, first receives -1 and on failure the system error code.
    int Launch(int showValue, int* status);
    // 1 once the child has ended (its exit code stored through the pointer when given); 0 while
    // it runs or before any launch. A call that finds the child running blocks up to 100 ms.
    int Poll(unsigned long* exitCode);

    int IsRunning() const { return running_; }
    unsigned long ProcessId() const { return processInfo_.dwProcessId; }

protected:
    // Creates the process into processInfo_; nonzero on success, with the system's last error
    // set on failure. A derived launcher may make the process another way.
    virtual int CreateChild(int showValue);

    std::string commandLine_;
    PROCESS_INFORMATION processInfo_ = {};  // filled by CreateChild
    std::string workingDirectory_;          // empty: the child inherits ours
    unsigned long creationFlags_ = 0;       // passed to the system unchanged
    std::string consoleTitle_;              // empty: no title is passed

private:
    int running_ = 0;   // a launch began and the child has not been seen to end
    int launched_ = 0;  // a launch began; never cleared
    unsigned long resultCode_ = 0;  // the error code of a failed launch, or the exit code
    Handle process_;    // the child's process and thread handles while it runs
    Handle thread_;
};

#endif
