// The entry point: names the INI file and the run log after the executable, decides whether
// debugging is on, writes the banner, runs the launch script between the agent window's start
// and close, and always returns 0.
#include <string>

#include "host/dllloader.h"
#include "host/driveutils.h"
#include "host/iniutils.h"
#include "host/platform.h"
#include "host/systemfunctions_win32.h"
#include "host/systemlibraries.h"
#include "host/windows_include.h"
#include "identity/packageinfo.h"
#include "launch/agentwindow.h"
#include "launch/banner.h"
#include "launch/commandline.h"
#include "launch/launchscript.h"
#include "launch/runlog.h"
#include "launch/sharedstate.h"

namespace {

void LogUnboundLibrary(const char* name) {
    if (RunLog* log = g_shared.log.load())
        *log << "System library " << name << " could not be loaded" << Endl;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLineText, int) {
    // Before anything can load a library: no DLL is ever looked for in the kit's folder.
    RestrictDllSearch(Kernel32DllSearchFunctions());
    BindSystemLibrary(kUser32);  // the agent window needs it at once

    const std::string commandLine = commandLineText ? commandLineText : "";
    const std::string banner = BuildBanner(PackageInfo::VersionText(), ThePlatform().localNow(),
                                           PackageInfo::CopyrightNotice());

    std::string moduleFolder, baseName;
    GetProgramFolder(moduleFolder, 1);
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

        SetSystemLibraryReporter(LogUnboundLibrary);  // USER32's failure shows up here
        HANDLE agentThread = nullptr;
        if (!StartAgentWindow(instance, &agentThread))
            log << "Error creating Agent window. Unable to start Agent!\n";

        EvaluateLaunchScript(iniPath, moduleFolder, debug, log);

        HWND agentWindow = static_cast<HWND>(g_shared.agentWindow.load());
        if (agentWindow) User32()->SendMessageA(agentWindow, WM_CLOSE, 0, 0);

        log << "Main exit\n" << Endl;

        if (agentThread) {
            WaitForSingleObject(agentThread, INFINITE);
            CloseHandle(agentThread);
        }
        g_shared.log = nullptr;
    }
    return 0;
}
