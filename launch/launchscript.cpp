// The launch script: names the category, reads the section of that name and ends in one of
// five outcomes - nothing to do, already installed, too little disk space, a message box
// alone, or a launch (after the box, if there is one).
#include "launch/launchscript.h"

#include "host/driveutils.h"
#include "host/iniutils.h"
#include "host/text.h"
#include "launch/checkloops.h"
#include "launch/distcheckpathwrapper.h"
#include "launch/launchwait.h"
#include "launch/oscategory.h"
#include "launch/runlog.h"

std::string ShownMessageTitle(const std::string& title) {
    if (!title.empty()) return title;
    std::string fileName;
    GetProgramFileName(fileName, kWithExtension);
    return "Orvanex - " + fileName;
}

void RunLaunchScript(const std::string& iniPath, const std::string& moduleFolder, int debug,
                     RunLog& log, const ScriptActions& actions, CheckFolders& folders) {
    const std::string category = OsCategory();
    log << "Operating system : " << category << ". Checking for target command\n";

    const char* section = category.c_str();
    const char* ini = iniPath.c_str();
    std::string command, title, text;
    ReadIniString(section, "Command", "", ini, command);
    ReadIniString(section, "MessageTitle", "", ini, title);
    ReadIniString(section, "MessageText", "", ini, text);

    if (command.empty() && text.empty()) {
        log << "No command or message specified for " << category << ". Nothing to do\n";
        return;
    }
    log << "Command : " << OneLine(command) << Endl;
    log << "Message Title : <" << OneLine(title) << ">\n";
    log << "Message Text : <" << OneLine(text) << ">\n";

    CheckList pathChecks, spaceChecks;  // discarded, with their checks, on every way out
    std::string value;
    ReadIniString(section, "CheckPath", "", ini, value);
    if (!value.empty()) ParseCheckList(value, pathChecks, folders);
    ReadIniString(section, "FreeSpace", "", ini, value);
    if (!value.empty()) ParseCheckList(value, spaceChecks, folders);

    if (RunPathChecks(pathChecks, log)) {
        log << "Package is already installed. Nothing to do\n";
        return;
    }
    if (!RunDiskSpaceChecks(spaceChecks, log)) {
        log << "Insufficient disk space to proceed with installation\n";
        return;
    }

    if (!text.empty()) {
        title = ShownMessageTitle(title);
        // Returns when the user has closed the box. The box may tell the user what to do
        // before the launch, so a box that could not be shown stops the run.
        if (!actions.showMessage(text, title)) {
            log << "Message box could not be shown. Nothing launched\n";
            return;
        }
    }
    if (!command.empty()) {
        // The child starts in the kit's folder; when the folder cannot be entered it starts
        // wherever the utility is.
        actions.setCurrentFolder(moduleFolder.c_str());
        ReadIniString(section, "Visible", "Yes", ini, value);
        int showValue = debug || IsIniTrue(value) ? kShowChild : kHideChild;
        actions.launchAndWait(command.c_str(), showValue, log);
    }
}
