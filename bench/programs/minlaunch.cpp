// The least a launcher can do, as the benchmarks' baseline: start the command line given after
// the program name and wait for it to end. It pays the same process start, CreateProcessA and
// process exit under the same platform as SETUP.EXE, and nothing else.
//   MINLAUNCH.EXE COMMAND LINE...
#include <windows.h>

#include "startcommand.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    PROCESS_INFORMATION process;
    if (!StartCommand(commandLine, process)) return 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
