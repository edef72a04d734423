// The script's actions on Windows: an application-modal box without an owner, the current
// folder and the launch with its wait.
#include "launch/launchscript.h"

#include "host/driveutils.h"
#include "host/windows_include.h"
#include "launch/distcheckpath.h"
#include "launch/launchwait.h"

namespace {

void ShowMessageBox(const std::string& text, const std::string& title) {
    MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK);
}

}  // namespace

void EvaluateLaunchScript(const std::string& iniPath, const std::string& moduleFolder,
                          const std::string& longFolder, int debug, RunLog& log) {
    const ScriptActions actions = {ShowMessageBox, SetCurrentFolder, LaunchAndWait};
    const ProgramFilesSources system = PlatformProgramFilesSources();
    ProgramFilesCache programFiles;  // found on the first path that names it, then kept
    programFiles.sources = &system;
    CheckFolders folders = {{moduleFolder, longFolder}, &programFiles};
    RunLaunchScript(iniPath, moduleFolder, debug, log, actions, folders);
}
