// The benchmarks' reference for CPU time while waiting: a launcher that starts the command line
// given after the program name and then does nothing but the fixed poll cycle of SETUP.EXE's
// wait - up to 100 ms on the child's handle, a 200 ms pause, a look at the message queue - until
// the child ends. What SETUP.EXE spends beyond this program while it waits is its own.
//   POLLCYCLE.EXE COMMAND LINE...
#include <windows.h>

#include "startcommand.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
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
    return 0;
}
