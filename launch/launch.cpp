// The entry point: names the INI file and the run log after the executable, decides whether
// debugging is on, writes the banner, runs the launch script between the agent window's start
// and close, and always returns 0.
#include <string>

#include "host/driveutils.h"
#include "host/iniutils.h"
#include "host/platform.h"
#include "host/windows_include.h"
#include "identity/packageinfo.h"
#include "identity/translator.h"
#include "launch/agentwindow.h"
#include "launch/banner.h"
#include "launch/commandline.h"
#include "launch/launchscript.h"
#include "launch/runlog.h"
#include "launch/sharedstate.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLineText, int) {
    const std::string commandLine = commandLineText ? commandLineText : "";
    // The kit folder, found once: the kit's files are looked for there.
    std::string moduleFolder, longFolder, baseName;
    GetProgramFolder(moduleFolder, 1);
    GetProgramFolder(longFolder, 0);
    Translator translator(moduleFolder, kDetectLanguage, ThePlatform().isDbcsLeadByte);
    const std::string banner = BuildBanner(PackageInfo::VersionText(translator),
                                           ThePlatform().localNow(), PackageInfo::CopyrightNotice());

    GetProgramFileName(baseName, 0);

    int debug = ParseDebugSwitch(commandLine);
    const std::string iniPath = moduleFolder + baseName + ".INI";
    std::string logName = "NUL:";

    std::string enableDebug;
    ReadIniString("Control", "EnableDebug", "No", iniPath.c_str(), enableDebug);
    if (!debug) debug = IsIniTrue(enableDebug);
    if (debug) logName = moduleFolder + baseName + ".TXT";

    {
        RunLog log;
        log.Open(logName.c_str());  // a failed open leaves a log that drops every write
        g_shared.log = &log;

        log << banner << Endl;
        log << "Command line : " << commandLine << Endl;

        HANDLE agentThread = nullptr;
        if (!StartAgentWindow(instance, &agentThread))
            log << "Error creating Agent window. Unable to start Agent!\n";

        EvaluateLaunchScript(iniPath, moduleFolder, longFolder, debug, log);

        HWND agentWindow = static_cast<HWND>(g_shared.agentWindow.load());
        if (agentWindow) SendMessageA(agentWindow, WM_CLOSE, 0, 0);

        log << "Main exit\n" << Endl;

        if (agentThread) {
            WaitForSingleObject(agentThread, INFINITE);
            CloseHandle(agentThread);
        }
        g_shared.log = nullptr;
    }
    return 0;
}
