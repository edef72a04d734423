// The restart on Windows: a launcher whose process comes from ShellExecuteExA with the verb
// "runas" (the consent prompt), watched like any launched program, once the program's own
// file, held since the run began, has been found to be the running program under the path
// the restart names.
#include "launch/elevatedrestart.h"

#include "host/systemfunctions_win32.h"
#include "host/windows_include.h"
#include "launch/applauncher.h"
#include "launch/launchwait.h"
#include "launch/ownprogramfile.h"
#include "launch/runlog.h"

namespace {

class ElevatedLauncher : public AppLauncher {
public:
    explicit ElevatedLauncher(const RestartRequest& request)
        : AppLauncher(request.program), request_(request) {}

protected:
    int CreateChild(int showValue) override {
        const Shell32Functions* shell = Shell32();
        if (!shell) {
            SetLastError(ERROR_DLL_NOT_FOUND);
            return 0;
        }
        // The shell wants COM on the calling thread for ShellExecuteEx.
        const Ole32Functions* ole = Ole32();
        const bool comUp = ole && SUCCEEDED(ole->CoInitialize(nullptr));
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = "runas";
        info.lpFile = request_.program.c_str();
        info.lpParameters = request_.parameters.c_str();
        info.lpDirectory = request_.folder.c_str();
        info.nShow = showValue;
        BOOL executed = shell->ShellExecuteExA(&info);
        DWORD error = GetLastError();
        if (comUp) ole->CoUninitialize();
        if (executed && !info.hProcess) error = ERROR_INVALID_HANDLE;  // nothing to wait for
        if (!executed || !info.hProcess) {
            SetLastError(error ? error : ERROR_INVALID_HANDLE);
            return 0;
        }
        processInfo_.hProcess = info.hProcess;
        return 1;
    }

private:
    RestartRequest request_;
};

}  // namespace

RestartOutcome RestartElevated(const RestartRequest& request, RunLog& log) {
    RestartOutcome outcome;
    outcome.error = request.ownFile ? request.ownFile->RestartFault(request.program)
                                    : ERROR_INVALID_HANDLE;
    if (outcome.error) return outcome;
    ElevatedLauncher launcher(request);
    int status = 0;
    if (!launcher.Launch(SW_SHOWNORMAL, &status)) {
        outcome.error = static_cast<unsigned>(status);
        return outcome;
    }
    outcome.started = 1;
    outcome.ended = WaitForLaunched(launcher, 0, log, &outcome.exitCode);
    return outcome;
}
