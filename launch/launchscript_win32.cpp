// The script's actions on Windows: an application-modal box without an owner, the current
// folder and the launch with its wait.
#include "launch/launchscript.h"

#include "host/driveutils.h"
#include "host/systemfunctions_win32.h"
#include "host/windows_include.h"
#include "launch/launchwait.h"

namespace {

// MessageBoxA answers 0 when it could not show the box (and the button pressed otherwise).
int ShowMessageBox(const std::string& text, const std::string& title) {
    const User32Functions* user = User32();
    return user && user->MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK) ? 1 : 0;
}

}  // namespace

void EvaluateLaunchScript(const std::string& iniPath, const std::string& moduleFolder, int debug,
                          RunLog& log) {
    const ScriptActions actions = {ShowMessageBox, SetCurrentFolder, LaunchAndWait};
    RunLaunchScript(iniPath, moduleFolder, debug, log, actions);
}
