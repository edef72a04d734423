// The entry point: a thin Win32 shell around RunUtility (launch/run.h), which names the INI
// file and the run log after the executable, decides whether debugging is on, writes the
// banner and runs the launch script between the agent window's start and close. Here are only
// the steps that need Windows: the agent window's thread and window, and the script's actions.
#include <string>

#include "host/dllloader.h"
#include "host/systemfunctions_win32.h"
#include "host/systemlibraries.h"
#include "host/windows_include.h"
#include "launch/agentwindow.h"
#include "launch/commandline.h"
#include "launch/launchscript.h"
#include "launch/run.h"
#include "launch/runlog.h"
#include "launch/runlogtext.h"
#include "launch/sharedstate.h"

namespace {

HINSTANCE g_instance = nullptr;   // the instance the agent window class is registered with
HANDLE g_agentThread = nullptr;   // the agent thread, null when none was started

void LogUnboundLibrary(const char* name) {
    if (RunLog* log = g_shared.log.load())
        *log << kLogSystemLibrary << name << kLogSystemLibraryNotLoaded << Endl;
}

int StartAgent() {
    // Before the agent thread exists: a USER32 the thread cannot bind is logged from there,
    // before the start's own error line.
    SetSystemLibraryReporter(LogUnboundLibrary);
    return StartAgentWindow(g_instance, &g_agentThread);
}


// Sent, not posted: the window's WM_CLOSE line is written before "Main exit".
void CloseAgent() {
    HWND agentWindow = static_cast<HWND>(g_shared.agentWindow.load());
    if (agentWindow) User32()->SendMessageA(agentWindow, WM_CLOSE, 0, 0);
}

void AwaitAgent() {
    if (!g_agentThread) return;
    WaitForSingleObject(g_agentThread, INFINITE);
    CloseHandle(g_agentThread);
    g_agentThread = nullptr;
}

const RunSteps kWin32Steps = {StartAgent, EvaluateLaunchScript, CloseAgent, AwaitAgent,
                              ShowSystemMessageBox};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLineText, int) {
    // Before anything can load a library: no DLL is ever looked for in the kit's folder.
    RestrictDllSearch(Kernel32DllSearchFunctions());
    // USER32 is bound later, by the agent thread as its first act (inside the start's poll),
    // or by the main thread's first use of it when no agent thread could be started.

    const std::string commandLine = commandLineText ? commandLineText : "";
    ApplyUnattendedErrorMode(commandLine);  // with /Q: no system error box either
    g_instance = instance;
    return RunUtility(commandLine, kWin32Steps);
}
