// The script's actions on Windows: an application-modal box without an owner, the current
// folder and the launch with its wait.
#include "launch/launchscript.h"

#include "host/dllloader.h"
#include "host/driveutils.h"
#include "host/systemfunctions_win32.h"
#include "host/windows_include.h"
#include "launch/distcheckpath.h"
#include "launch/launchwait.h"
#include "launch/run.h"

// MessageBoxA answers 0 when it could not show the box (and the button pressed otherwise).
int ShowSystemMessageBox(const std::string& text, const std::string& title) {
    const User32Functions* user = User32();
    // Once the box is active, the input method support (imm32, which USER32 needs) loads ole32
    // by its bare name (a delay-loaded import), and a loader may search the application's
    // folder for such a load. Loaded by full path first, it is found in memory.
    DllLoader ole("ole32.dll");
    return user && user->MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK) ? 1 : 0;
}

namespace {

unsigned long LaunchAndWaitForResult(const char* command, int showValue, RunLog& log) {
    unsigned long result = 0;
    LaunchAndWait(command, showValue, log, &result);
    return result;
}

}  // namespace

unsigned long EvaluateLaunchScript(const RunStart& start, Translator& translator, RunLog& log) {
    const ScriptActions actions = {ShowSystemMessageBox, SetCurrentFolder, LaunchAndWaitForResult,
                                   RestartElevated};
    const ProgramFilesSources system = PlatformProgramFilesSources();
    ProgramFilesCache programFiles;  // found on the first path that names it, then kept
    programFiles.sources = &system;
    CheckFolders folders = {{start.moduleFolder, start.longFolder}, &programFiles};
    return RunLaunchScript(start, translator, log, actions, folders);
}
