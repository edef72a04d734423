// Carries out the launch INI section of the machine's operating-system category: the checks,
// the message box and the launch, each decision written to the run log.
#ifndef LAUNCH_LAUNCHSCRIPT_H
#define LAUNCH_LAUNCHSCRIPT_H

#include <string>

#include "launch/elevatedrestart.h"

struct CheckFolders;
class RunLog;
struct RunStart;
class Translator;

// Evaluates the script once, on the main thread, with the system's message box, launcher and
// restart; answers the run's result (launch/runresult.h). The run's start gives the INI file,
// the kit folder in 8.3 form and as the system reports it (moduleFolder and longFolder, each
// ending in a backslash) and the switches; the translator, the user's language of the box;
// the Program Files folder is asked of the system if a path check needs it.
unsigned long EvaluateLaunchScript(const RunStart& start, Translator& translator, RunLog& log);

// What the script does beyond reading the INI file and writing the log. The Windows build
// fills it with MessageBoxA, SetCurrentDirectoryA, LaunchAndWait and RestartElevated; tests
// record the calls.
struct ScriptActions {
    // 1 once the user has closed the box, 0 when it could not be shown.
    int (*showMessage)(const std::string& text, const std::string& title);
    void (*setCurrentFolder)(const char* path);
    // Launches and waits as LaunchAndWait does; answers the run's result.
    unsigned long (*launchAndWait)(const char* command, int showValue, RunLog& log);
    RestartOutcome (*restartElevated)(const RestartRequest& request, RunLog& log);
};

// The system's message box: application-modal, no owner, one OK button (MessageBoxA, MB_OK).
// 1 once the user has closed it, 0 when it could not be shown. Windows build only.
int ShowSystemMessageBox(const std::string& text, const std::string& title);

// The title the message box shows: MessageTitle as read, or, when it is empty, "Orvanex - "
// and the utility's file name with its extension.
std::string ShownMessageTitle(const std::string& title);

// The evaluation itself, with the given actions and check folders. Its outcomes and results:
// - no Command and no MessageText in the section: kResultNothingToLaunch;
// - a path check found (the package is installed): kResultDone;
// - a disk space check failed: kResultDiskFull;
// - a box that stops the run, or a box without a Command: kResultNothingToLaunch;
// - a launch: launchAndWait's result.
// The box shows MessageText and MessageTitle in the translator's language where the utility's
// lookup file of that language has them (TranslatedText: by their keys, no token replaced),
// else as written; an empty MessageTitle gives ShownMessageTitle's default, never looked up.
// The log's "Message Title : " and "Message Text : " lines quote them as written.
// Before its own section, a limited administrator's run (MayRestartElevated) whose
// "Windows NT - Privileged" section has a Command runs that section's path checks: found, the
// run ends as an installed package does; else it restarts elevated, waits, logs "Elevated run
// ended, exit code : <code>" and answers that code (kResultShutdown when the session ended
// first). A declined or failed restart is logged and the run goes on with its own section.
unsigned long RunLaunchScript(const RunStart& start, Translator& translator, RunLog& log,
                              const ScriptActions& actions, CheckFolders& folders);

#endif
