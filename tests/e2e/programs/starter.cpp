// Starts a program the way a deployment tool or another session would, waits for it and
// records its full 32-bit exit code (Wine's Unix exit status keeps only 8 bits).
//   STARTER.EXE MODE RECORD "COMMAND LINE" [FOLDER]
// MODE plain     CreateProcessA, as a deployment tool or a script starts the kit.
//      limited   with the limited token linked to its own (kitrun/programs/linkedtoken.h),
//                CreateProcessAsUserA - a double-click by an administrator under UAC.
//      station   on the desktop of a new window station made without WSF_VISIBLE, given to
//                the program through STARTUPINFO.lpDesktop - a service's or session 0's.
// RECORD receives "exit=N" (unsigned decimal) once the program has ended, or "error=N" with
// the system's error code when it could not be started, "timeout" after 120 s.
#include <windows.h>

#include <cstdio>
#include <string>

#include "kitrun/programs/linkedtoken.h"

namespace {

void Record(const char* path, const char* format, unsigned long value) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return;
    std::fprintf(out, format, value);
    std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string mode = argv[1];
    const char* record = argv[2];
    std::string commandLine = argv[3];
    const char* folder = argc > 4 ? argv[4] : nullptr;

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    BOOL started = FALSE;
    char desktop[] = "LaunchE2eStation\\Hidden";
    if (mode == "limited") {
        LinkedTokenFailure failure;
        HANDLE token = LimitedLinkedToken(failure);
        if (!token) {
            Record(record, "error=%lu\n", failure.error);
            return 1;
        }
        started = CreateProcessAsUserA(token, nullptr, &commandLine[0], nullptr, nullptr, FALSE,
                                       0, nullptr, folder, &startup, &process);
        CloseHandle(token);
    } else if (mode == "station") {
        // Flags 0: no WSF_VISIBLE. The desktop is made in the new station, so the station
        // becomes this process's own for a moment.
        HWINSTA original = GetProcessWindowStation();
        HWINSTA station = CreateWindowStationA("LaunchE2eStation", 0, WINSTA_ALL_ACCESS, nullptr);
        if (!station || !SetProcessWindowStation(station)) {
            Record(record, "error=%lu\n", GetLastError());
            return 1;
        }
        HDESK hidden = CreateDesktopA("Hidden", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        SetProcessWindowStation(original);
        if (!hidden) {
            Record(record, "error=%lu\n", GetLastError());
            return 1;
        }
        startup.lpDesktop = desktop;
        started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                 folder, &startup, &process);
    } else {
        started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                 folder, &startup, &process);
    }
    if (!started) {
        Record(record, "error=%lu\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
        Record(record, "timeout%lu\n", 0);
        return 1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    Record(record, "exit=%lu\n", code);
    return 0;
}
