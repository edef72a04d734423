// A run of the utility from its start to its end, in portable code: the names of the INI file
// and of the run log taken from the executable's own path, the debug decision, the banner and
// the command line that open the log, then the agent window, the launch script, and the end of
// the run. WinMain hands in the Win32 steps (RunSteps) and is a thin shell around RunUtility;
// the native tests hand in recording steps and read the whole outline of the log.
#ifndef LAUNCH_RUN_H
#define LAUNCH_RUN_H

#include <string>

class RunLog;
class Translator;

// What the start of a run decides before anything is written.
struct RunStart {
    std::string moduleFolder;  // the executable's folder in 8.3 form, ending in a backslash
    std::string longFolder;    // the same folder as the system reports it, ending in a backslash
    std::string baseName;      // the executable's file name without folder and extension
    std::string iniPath;       // moduleFolder + baseName + ".INI"
    int debug = 0;             // 1 when /D was given or EnableDebug of [Control] is true
    std::string logName;       // moduleFolder + baseName + ".TXT" when debugging, else "NUL:"
};

// The kit folder (found once here: the kit's files are looked for in it), the names and the
// debug decision. The module path comes through the platform seam;
// EnableDebug of section Control is always read, and tested only when the command line holds
// no /D switch.
RunStart DecideRunStart(const std::string& commandLine);

// The start of the run once its names are decided, in this order: the banner (the version text
// through the translator first, then the clock), the log opened on start.logName and published
// as the shared log (a failed open leaves a log that drops every write), then the banner and the
// "Command line : " line (the command line as received), each ended with Endl.
void StartRun(const RunStart& start, const std::string& commandLine, Translator& translator,
              RunLog& log);

// The Win32 steps of a run, in the order RunUtility takes them.
struct RunSteps {
    int (*startAgent)();  // starts the agent window: 1 when it runs, 0 when there is none
    void (*evaluateScript)(const RunStart& start, RunLog& log);  // the launch script
    void (*closeAgent)();  // delivers WM_CLOSE to the agent window, if it was created
    void (*awaitAgent)();  // waits for the agent thread to end, if it was started
};

// The whole run: DecideRunStart, a translator for the kit folder (language detected), StartRun; the agent window started
// ("Error creating Agent window. Unable to start Agent!" when it cannot be); the launch script;
// the agent window closed; "Main exit" and an empty line; the agent thread awaited; the shared
// log cleared before the log is closed. The result is always 0.
int RunUtility(const std::string& commandLine, const RunSteps& steps);

#endif
