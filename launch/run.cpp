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
#include "launch/elevatedrestart.h"
#include "launch/kitformat.h"
#include "launch/kitseal.h"
#include "launch/launchscript.h"
#include "launch/messagebox.h"
#include "launch/ownprogramfile.h"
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
    start.ini = KitIni(start.iniPath);
    // An unsealed kit's files are never opened here; a sealed kit's stay open from the check on.
    KitFolderFiles ownFiles;
    KitFolderFiles& kitFiles = heldFiles ? *heldFiles : ownFiles;
    kitFiles.SetFolder(start.moduleFolder);
    start.sealFault = FindKitSealFault(sealBlock, start.baseName, kitFiles);
    // The profile API reads a file by its path, and a path in the kit folder may name other
    // bytes by the time it is read: a sealed kit's keys come from a copy of the bytes hashed,
    // in a file of the user's own that stays held like the kit's files.
    if (start.sealFault.empty() && kitFiles.Holds(start.iniPath)) {
        if (kitFiles.MakePrivateCopy(start.iniPath, TemporaryFolder())) {
            start.ini = KitIni(kitFiles.PrivateCopyPath());
            if (heldFiles) start.sealedFiles = heldFiles;
        } else {
            start.sealFault = SealedIniName(start.baseName) + kLogSealIniNotCopied;
        }
    }
    if (start.sealFault.empty()) {
        KitValues control;
        ReadKitSection(start.ini, KeySection::Control, kControlSection, control);
        if (!start.debug) start.debug = IsIniTrue(control[kEnableDebugKey]);
        // An unattended run keeps the launched program as the kit made it: Visible decides.
        start.forceVisible = start.debug && !start.quiet;
        if (!start.debug) start.debug = IsIniTrue(control[kLogKey]);
        start.elevate = IsIniTrue(control[kElevateKey]);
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
    RunStart start = DecideRunStart(commandLine, sealBlock, &heldFiles);
    const bool sealed = start.sealFault.empty();
    // Held from here until the restarted run has ended, so that the restart starts this file.
    OwnProgramFile ownFile;
    if (sealed && CouldRestartElevated(start)) {
        ownFile.Hold(OwnProgramPath(start));
        start.ownFile = &ownFile;
    }
    // English asks no lookup file for anything: those of a kit with a broken seal are not read.
    Translator translator(start.moduleFolder, sealed ? kDetectLanguage : kEnglishLanguage,
                          ThePlatform().isDbcsLeadByte, FindLookupFileAsNamed,
                          start.sealedFiles);
    StartRun(start, commandLine, translator, log);

    if (!sealed) {
        const unsigned long result = StopForBrokenSeal(start.sealFault, start.quiet,
                                                       steps.showMessage, log);
        log << kLogMainExit << Endl;
        g_shared.log = nullptr;
        return start.quiet ? int(result) : 0;
    }

    if (!steps.startAgent()) log << kLogAgentNotStarted;
    const unsigned long result = steps.evaluateScript(start, translator, log);
    steps.closeAgent();
    log << kLogMainExit << Endl;
    steps.awaitAgent();

    g_shared.log = nullptr;  // before the log closes: no thread may write to it any more
    return start.quiet ? int(result) : 0;
}
