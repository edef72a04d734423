// The run's outline in portable code: everything but the agent window and the script's
// actions, which RunSteps brings in, so that every line written here is seen by native tests.
#include "launch/run.h"

#include "host/driveutils.h"
#include "host/iniutils.h"
#include "host/platform.h"
#include "identity/translator.h"
#include "launch/banner.h"
#include "launch/commandline.h"
#include "launch/runlog.h"
#include "launch/sharedstate.h"

RunStart DecideRunStart(const std::string& commandLine) {
    RunStart start;
    GetProgramFolder(start.moduleFolder, kShortFolder);
    GetProgramFolder(start.longFolder, kLongFolder);
    GetProgramFileName(start.baseName, kWithoutExtension);

    start.debug = ParseDebugSwitch(commandLine);
    start.iniPath = start.moduleFolder + start.baseName + ".INI";
    std::string enableDebug;
    ReadIniString("Control", "EnableDebug", "No", start.iniPath.c_str(), enableDebug);
    if (!start.debug) start.debug = IsIniTrue(enableDebug);
    start.logName = start.debug ? start.moduleFolder + start.baseName + ".TXT" : "NUL:";
    return start;
}

void StartRun(const RunStart& start, const std::string& commandLine, Translator& translator,
              RunLog& log) {
    const std::string banner = BuildRunBanner(translator);
    log.Open(start.logName.c_str());
    g_shared.log = &log;
    log << banner << Endl;
    log << "Command line : " << commandLine << Endl;
}

int RunUtility(const std::string& commandLine, const RunSteps& steps) {
    RunLog log;
    const RunStart start = DecideRunStart(commandLine);
    Translator translator(start.moduleFolder, kDetectLanguage, ThePlatform().isDbcsLeadByte);
    StartRun(start, commandLine, translator, log);

    if (!steps.startAgent()) log << "Error creating Agent window. Unable to start Agent!\n";
    steps.evaluateScript(start, log);
    steps.closeAgent();
    log << "Main exit\n" << Endl;
    steps.awaitAgent();

    g_shared.log = nullptr;  // before the log closes: no thread may write to it any more
    return 0;
}
