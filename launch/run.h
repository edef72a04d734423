// A run of the utility from its start to its end, in portable code: the names of the INI file
// and of the run log taken from the executable's own path, the debug decision, the banner and
// the command line that open the log, then the agent window, the launch script, and the end of
// the run. WinMain hands in the Win32 steps (RunSteps) and is a thin shell around RunUtility;
// the native tests hand in recording steps and read the whole outline of the log.
#ifndef LAUNCH_RUN_H
#define LAUNCH_RUN_H

#include <string>

#include "identity/programseal.h"

class KitFolderFiles;
class RunLog;
class Translator;

// What the start of a run decides before anything is written.
struct RunStart {
    std::string moduleFolder;  // the executable's folder in 8.3 form, ending in a backslash
    std::string longFolder;    // the same folder as the system reports it, ending in a backslash
    std::string baseName;      // the executable's file name without folder and extension
    int kitNamed = 1;          // 0 when the ANSI code page can name neither form of the kit
    std::string iniPath;       // moduleFolder + baseName + ".INI"
    std::string commandLine;   // as received, without the program's name
    int debug = 0;             // 1 when the run log is written: /D, EnableDebug or Log is true
    int forceVisible = 0;      // 1 when /D or EnableDebug shows the launched program, not /Q
    int quiet = 0;             // 1 with /Q: no box, the exit code is the run's result
    int restarted = 0;         // 1 when started with the elevation marker: never restarts
    int elevate = 1;           // 0 when Elevate of [Control] is false: no restart
    std::string logName;       // the log beside the kit: DecideRunLogPlace(*this, 1, "").path,
                               // empty without debugging
    std::string sealFault;     // "<file> <reason>" when the kit's seal is broken, else empty
    // A sealed kit whose seal matches: its INI and lookup files, held open since they were
    // hashed, and its folder, in the KitFolderFiles the caller of DecideRunStart keeps. Null
    // for an unsealed kit, which holds nothing, for a broken seal, and when the caller keeps
    // no files.
    const KitFolderFiles* sealedFiles = nullptr;
};

// The kit folder (found once here, by FindKitLocation: the kit's files are looked for in it),
// the names, the switches, the seal check and the debug decision. The module path comes
// through the platform seam. The kit's files are compared with the seal block
// (FindKitSealFault) before anything of the kit is read: a sealed kit's folder and files are
// opened, hashed and kept open (sealedFiles), so that what is read afterwards is what was
// checked; when the seal is broken nothing more is read and only /D turns debugging on.
// heldFiles: where the kit's files are held, for as long as the caller keeps it (RunUtility:
// to the run's end); null, for a caller that reads nothing of the kit, closes them before
// returning. Otherwise EnableDebug, Log and Elevate of section Control are always read: /D or
// EnableDebug writes the log and shows the launched program (unless /Q is given), Log writes
// the log alone.
RunStart DecideRunStart(const std::string& commandLine,
                        const unsigned char* sealBlock = ProgramSealBlock(),
                        KitFolderFiles* heldFiles = nullptr);

// Where a run writes its log, and the line it writes before its banner there.
struct RunLogPlace {
    std::string path;       // the file appended to; empty: no log
    std::string firstLine;  // empty beside the kit
};

// The run log's place, from the run's start, whether its log could be opened beside the kit
// (kitWritable) and the user's temporary folder (TemporaryFolder(); may be empty):
// - without debugging, nowhere (an empty path: no file is opened);
// - beside the kit, moduleFolder + baseName + ".TXT", when the kit folder has a name in the
//   code page and kitWritable is 1;
// - else, in the temporary folder, baseName + ".TXT", with the first line "Run log of the kit
//   in <longFolder without its last backslash>, which cannot be written", or "The kit folder
//   has no name in the ANSI code page" where it has none;
// - else, with no temporary folder, nowhere (an empty path).
RunLogPlace DecideRunLogPlace(const RunStart& start, int kitWritable,
                              const std::string& temporaryFolder);

// The start of the run once its names are decided, in this order: the banner (the version text
// through the translator first, then the clock), the log opened on start.logName, or, when
// that cannot be opened or created with debugging on, on its place in the temporary folder;
// in either place a name that is a link or a second name of another file is never written
// through, and the run then writes no log at all. The log is published as the shared log (a
// log that cannot be opened anywhere drops every write), then the first line of its place,
// the banner and the "Command line : " line (the command line as received) are written, each
// ended with Endl.
void StartRun(const RunStart& start, const std::string& commandLine, Translator& translator,
              RunLog& log);

// The Win32 steps of a run, in the order RunUtility takes them.
struct RunSteps {
    int (*startAgent)();  // starts the agent window: 1 when it runs, 0 when there is none
    // The launch script, its box in the translator's language: its result (launch/runresult.h).
    unsigned long (*evaluateScript)(const RunStart& start, Translator& translator, RunLog& log);
    void (*closeAgent)();  // delivers WM_CLOSE to the agent window, if it was created
    void (*awaitAgent)();  // waits for the agent thread to end, if it was started
    // Shows a message box: 1 once the user has closed it, 0 when it could not be shown.
    int (*showMessage)(const std::string& text, const std::string& title);
};

// The whole run: DecideRunStart, a translator for the kit folder (language detected; a sealed
// kit's lookup files read through the handles its seal check hashed them through), StartRun;
// the agent window started ("Error creating Agent window. Unable to start Agent!" when it
// cannot be); the launch script; the agent window closed; "Main exit" and an empty line; the
// agent thread awaited; the shared log cleared before the log is closed. A run whose seal is
// broken reads no lookup file (its banner is in English), starts no agent window and runs no
// script: after the "Command line : " line it writes "Kit seal broken: <file> <reason>.
// Nothing launched", shows kKitSealBrokenMessage under the default title (as PresentMessage
// does), and writes "Main exit". The result is the script's result (kResultSealBroken for a
// broken seal) with /Q, else 0.
int RunUtility(const std::string& commandLine, const RunSteps& steps,
               const unsigned char* sealBlock = ProgramSealBlock());

#endif
