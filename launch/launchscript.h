// Carries out the launch INI section of the machine's operating-system category: the checks,
// the message box and the launch, each decision written to the run log.
#ifndef LAUNCH_LAUNCHSCRIPT_H
#define LAUNCH_LAUNCHSCRIPT_H

#include <string>

struct CheckFolders;
class RunLog;

// Evaluates the script once, on the main thread, with the system's message box and launcher.
// moduleFolder and longFolder are the kit folder in 8.3 form and as the system reports it,
// each ending in a backslash; the Program Files folder is asked of the system if a path check
// needs it.
void EvaluateLaunchScript(const std::string& iniPath, const std::string& moduleFolder,
                          const std::string& longFolder, int debug, RunLog& log);

// What the script does beyond reading the INI file and writing the log. The Windows build
// fills it with MessageBoxA, SetCurrentDirectoryA and LaunchAndWait; tests record the calls.
struct ScriptActions {
    // 1 once the user has closed the box, 0 when it could not be shown.
    int (*showMessage)(const std::string& text, const std::string& title);
    void (*setCurrentFolder)(const char* path);
    int (*launchAndWait)(const char* command, int showValue, RunLog& log);
};

// The system's message box: application-modal, no owner, one OK button (MessageBoxA, MB_OK).
// 1 once the user has closed it, 0 when it could not be shown. Windows build only.
int ShowSystemMessageBox(const std::string& text, const std::string& title);

// The title the message box shows: MessageTitle as read, or, when it is empty, "Orvanex - "
// and the utility's file name with its extension.
std::string ShownMessageTitle(const std::string& title);

// The evaluation itself, with the given actions and check folders.
void RunLaunchScript(const std::string& iniPath, const std::string& moduleFolder, int debug,
                     RunLog& log, const ScriptActions& actions, CheckFolders& folders);

#endif
