// The launch script: names the category, reads the section of that name and ends in one of
// five outcomes - nothing to do, already installed, too little disk space, a message box
// alone, or a launch (after the box, if there is one) - or, for an administrator under UAC,
// in a restart with administrator rights first.
#include "launch/launchscript.h"

#include "host/driveutils.h"
#include "host/iniutils.h"
#include "host/text.h"
#include "identity/translator.h"
#include "launch/checkloops.h"
#include "launch/distcheckpathwrapper.h"
#include "launch/kitformat.h"
#include "launch/launchwait.h"
#include "launch/messagebox.h"
#include "launch/oscategory.h"
#include "launch/run.h"
#include "launch/runlog.h"
#include "launch/runresult.h"
#include "launch/runlogtext.h"

std::string ShownMessageTitle(const std::string& title) {
    if (!title.empty()) return title;
    std::string fileName;
    GetProgramFileName(fileName, kWithExtension);
    return "Orvanex - " + fileName;
}

namespace {

const char* const kPrivilegedSection = kCategorySections[kNtPrivilegedCategory].name;

// The checks of a section's CheckPath or FreeSpace value (key), into the list. The key is
// taken by value: SETUP.EXE then keeps the names it reads, not the kit format's tables.
void ReadCheckList(const char* section, KitKey key, const char* ini, CheckList& list,
                   CheckFolders& folders) {
    std::string value;
    ReadKitKey(section, key, ini, value);
    if (!value.empty()) ParseCheckList(value, list, folders);
}

// A box text of the kit in the user's language, where the utility's lookup file of that
// language has a record of it; else as written.
std::string InUsersLanguage(Translator& translator, const std::string& text) {
    return TranslatedText(translator, text.c_str(), kUtilityComponent, kTranslateAsSelected);
}

// The path checks of one section's CheckPath: 1 when one is found.
int PackageFound(const char* section, const char* ini, RunLog& log, CheckFolders& folders) {
    CheckList pathChecks;
    ReadCheckList(section, kKitKeys[kCheckPathKey], ini, pathChecks, folders);
    return RunPathChecks(pathChecks, log);
}

// The restart of a limited administrator's run: 1 when the run has ended here with its result,
// 0 when it goes on with its own section.
int RunElevated(const RunStart& start, RunLog& log, const ScriptActions& actions,
                CheckFolders& folders, unsigned long& result) {
    const char* ini = start.iniPath.c_str();
    std::string command;
    ReadKitKey(kPrivilegedSection, kKitKeys[kCommandKey], ini, command);
    if (command.empty()) return 0;
    log << kLogLimitedAdministrator << kPrivilegedSection << "\n";
    // A re-run of an installed kit never asks for rights.
    if (PackageFound(kPrivilegedSection, ini, log, folders)) {
        log << kLogPackageInstalled;
        result = kResultDone;
        return 1;
    }
    // Flushed: the elevated run appends its own lines to the same log.
    log << kLogRestartingElevated << Endl;
    const RestartOutcome outcome = actions.restartElevated(BuildRestartRequest(start), log);
    if (outcome.started) {
        if (!outcome.ended) {
            result = kResultShutdown;
            return 1;
        }
        log << kLogElevatedRunEnded << FormatExitCode(outcome.exitCode) << Endl;
        result = outcome.exitCode;
        return 1;
    }
    if (outcome.error == kElevationDeclined)
        log << kLogElevationDeclined;
    else
        log << kLogElevationFailed << unsigned(outcome.error) << kLogElevationFailedEnd;
    log << kLogGoingOnAs << kCategorySections[kNtNonPrivilegedCategory].name << Endl;
    return 0;
}

}  // namespace

unsigned long RunLaunchScript(const RunStart& start, Translator& translator, RunLog& log,
                              const ScriptActions& actions, CheckFolders& folders) {
    const std::string category = OsCategory();
    log << kLogOperatingSystem << category << kLogCheckingForCommand;

    unsigned long result = kResultDone;
    if (category == kCategorySections[kNtNonPrivilegedCategory].name && MayRestartElevated(start) &&
        RunElevated(start, log, actions, folders, result))
        return result;

    const char* section = category.c_str();
    const char* ini = start.iniPath.c_str();
    std::string command, title, text;
    ReadKitKey(section, kKitKeys[kCommandKey], ini, command);
    ReadKitKey(section, kKitKeys[kMessageTitleKey], ini, title);
    ReadKitKey(section, kKitKeys[kMessageTextKey], ini, text);

    if (command.empty() && text.empty()) {
        log << kLogNoCommand << category << kLogNoCommandEnd;
        return kResultNothingToLaunch;
    }
    log << kLogCommand << OneLine(command) << Endl;
    log << kLogMessageTitle << OneLine(title) << kLogMessageEnd;
    log << kLogMessageText << OneLine(text) << kLogMessageEnd;

    CheckList pathChecks, spaceChecks;  // discarded, with their checks, on every way out
    ReadCheckList(section, kKitKeys[kCheckPathKey], ini, pathChecks, folders);
    ReadCheckList(section, kKitKeys[kFreeSpaceKey], ini, spaceChecks, folders);

    if (RunPathChecks(pathChecks, log)) {
        log << kLogPackageInstalled;
        return kResultDone;
    }
    if (!RunDiskSpaceChecks(spaceChecks, log)) {
        log << kLogInsufficientSpace;
        return kResultDiskFull;
    }

    if (!text.empty()) {
        // The default title names the utility and is never looked up.
        title = title.empty() ? ShownMessageTitle(title) : InUsersLanguage(translator, title);
        // Returns when the user has closed the box. The box may tell the user what to do
        // before the launch, so a box that could not be shown stops the run.
        const BoxOutcome box = PresentMessage(InUsersLanguage(translator, text), title,
                                              start.quiet, actions.showMessage, log);
        if (box == kBoxNotShown) log << kLogBoxFailed;
        if (!BoxLetsRunGoOn(box)) return kResultNothingToLaunch;
    }
    if (command.empty()) return kResultNothingToLaunch;
    // The child starts in the kit's folder; when the folder cannot be entered it starts
    // wherever the utility is.
    actions.setCurrentFolder(start.moduleFolder.c_str());
    std::string value;
    ReadKitKey(section, kKitKeys[kVisibleKey], ini, value);
    int showValue = start.forceVisible || IsIniTrue(value) ? kShowChild : kHideChild;
    return actions.launchAndWait(command.c_str(), showValue, log);
}
