// The run's outline in portable code: everything but the agent window and the script's
// actions, which RunSteps brings in, so that every line written here is seen by native tests.
#include "launch/run.h"

#include "host/driveutils.h"
#include "host/iniutils.h"
#include "host/platform.h"
#include "host/text.h"
#include "identity/kitfolderfiles.h"
#include "identity/translator.h"
#include "launch/banner.h"
#include "launch/commandline.h"
#include "launch/kitformat.h"
#include "launch/kitseal.h"
#include "launch/launchscript.h"
#include "launch/messagebox.h"
#include "launch/runlog.h"
#include "launch/runresult.h"
#include "launch/runlogtext.h"
#include "launch/sharedstate.h"

RunStart DecideRunStart(const std::string& commandLine, const unsigned char* sealBlock,
                        KitFolderFiles* heldFiles) {
    RunStart start;
    const KitLocation kit = FindKitLocation();
    start.moduleFolder = kit.shortFolder;
    start.longFolder = kit.longFolder;
    start.baseName = kit.baseName;
    start.kitNamed = kit.ansiName;

    const CommandSwitches switches = ParseCommandSwitches(commandLine);
    start.commandLine = commandLine;
    start.debug = switches.debug;
    start.quiet = switches.quiet;
    start.restarted = switches.restarted;
    start.iniPath = start.moduleFolder + start.baseName + ".INI";
    // An unsealed kit's files are never opened here; a sealed kit's stay open from the check on.
    KitFolderFiles ownFiles;
    KitFolderFiles& kitFiles = heldFiles ? *heldFiles : ownFiles;
    kitFiles.SetFolder(start.moduleFolder);
    start.sealFault = FindKitSealFault(sealBlock, start.baseName, kitFiles);
    if (start.sealFault.empty()) {
        if (heldFiles && heldFiles->Holds(start.iniPath)) start.sealedFiles = heldFiles;
        std::string enableDebug, logOnly, elevate;
        const char* ini = start.iniPath.c_str();
        ReadKitKey(kControlSection, kKitKeys[kEnableDebugKey], ini, enableDebug);
        ReadKitKey(kControlSection, kKitKeys[kLogKey], ini, logOnly);
        ReadKitKey(kControlSection, kKitKeys[kElevateKey], ini, elevate);
        if (!start.debug) start.debug = IsIniTrue(enableDebug);
        // An unattended run keeps the launched program as the kit made it: Visible decides.
        start.forceVisible = start.debug && !start.quiet;
        if (!start.debug) start.debug = IsIniTrue(logOnly);
        start.elevate = IsIniTrue(elevate);
    }
    start.logName = DecideRunLogPlace(start, 1, std::string()).path;
    return start;
}

RunLogPlace DecideRunLogPlace(const RunStart& start, int kitWritable,
                              const std::string& temporaryFolder) {
    RunLogPlace place;
    if (!start.debug) return place;
    if (start.kitNamed && kitWritable) {
        place.path = start.moduleFolder;
    } else if (!temporaryFolder.empty()) {
        place.path = temporaryFolder;
        AddTrailingBackslash(place.path);
        if (start.kitNamed) {
            // The folder as $INSDIRLONG$ gives it: without its last backslash.
            place.firstLine = kLogTempFolderKit;
            place.firstLine += OneLine(start.longFolder.substr(0, start.longFolder.size() - 1));
            place.firstLine += kLogTempFolderKitEnd;
        } else {
            place.firstLine = kLogKitFolderNoAnsiName;
        }
    } else {
        return place;
    }
    place.path += start.baseName;
    place.path += ".TXT";
    return place;
}

void StartRun(const RunStart& start, const std::string& commandLine, Translator& translator,
              RunLog& log) {
    const std::string banner = BuildRunBanner(translator);
    std::string firstLine;  // of the log's place in the temporary folder, when it goes there
    bool refused = false;   // a link or a second name under the log's name: no log at all
    const bool besideTheKit = !start.logName.empty() && log.Open(start.logName.c_str(), &refused);
    if (!besideTheKit && !refused && start.debug) {
        const RunLogPlace place = DecideRunLogPlace(start, 0, TemporaryFolder());
        if (!place.path.empty() && log.Open(place.path.c_str())) firstLine = place.firstLine;
    }
    g_shared.log = &log;
    if (!firstLine.empty()) log << firstLine << Endl;
    log << banner << Endl;
    log << kLogCommandLine << OneLine(commandLine) << Endl;
}

int RunUtility(const std::string& commandLine, const RunSteps& steps,
               const unsigned char* sealBlock) {
    RunLog log;
    KitFolderFiles heldFiles;  // a sealed kit's, open until the run ends
    const RunStart start = DecideRunStart(commandLine, sealBlock, &heldFiles);
    const bool sealed = start.sealFault.empty();
    // English asks no lookup file for anything: those of a kit with a broken seal are not read.
    Translator translator(start.moduleFolder, sealed ? kDetectLanguage : kEnglishLanguage,
                          ThePlatform().isDbcsLeadByte, FindLookupFileAsNamed,
                          start.sealedFiles);
    StartRun(start, commandLine, translator, log);

    if (!sealed) {
        log << kLogKitSealBroken << OneLine(start.sealFault) << kLogNothingLaunched << Endl;
        if (PresentMessage(kKitSealBrokenMessage, ShownMessageTitle(std::string()), start.quiet,
                           steps.showMessage, log) == kBoxNotShown)
            log << kLogSealBoxNotShown;
        log << kLogMainExit << Endl;
        g_shared.log = nullptr;
        return start.quiet ? kResultSealBroken : 0;
    }

    if (!steps.startAgent()) log << kLogAgentNotStarted;
    const unsigned long result = steps.evaluateScript(start, translator, log);
    steps.closeAgent();
    log << kLogMainExit << Endl;
    steps.awaitAgent();

    g_shared.log = nullptr;  // before the log closes: no thread may write to it any more
    return start.quiet ? int(result) : 0;
}
