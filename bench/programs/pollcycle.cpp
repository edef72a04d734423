// The benchmarks' reference for CPU time while waiting: a launcher that starts the command line
// given after the program name and then does nothing but the fixed poll cycle of SETUP.EXE's
// wait - up to 100 ms on the child's handle, a 200 ms pause, a look at the message queue - until
// the child ends. What SETUP.EXE spends beyond this program while it waits is its own.
// With /window first, it also keeps a hidden window on a second thread from before the launch
// to the end, as SETUP.EXE's agent does: what that alone adds to the waiting process's CPU time
// is the platform's.
//   POLLCYCLE.EXE [/window] COMMAND LINE...
#include <windows.h>

#include <cstring>

#include "hiddenwindow.h"
#include "startcommand.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    static const char kWindowSwitch[] = "/window ";
    HiddenWindowThread window;
    if (std::strncmp(commandLine, kWindowSwitch, sizeof(kWindowSwitch) - 1) == 0) {
        commandLine += sizeof(kWindowSwitch) - 1;
        if (!window.Start(instance, ImportedWindowFunctions)) return 3;
    }
    PROCESS_INFORMATION process;
    if (!StartCommand(commandLine, process)) return 1;
    while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
        Sleep(200);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    window.Close();
    return 0;
}
