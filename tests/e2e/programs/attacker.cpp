// Test helper: does to a kit what an attacker with write access to the kit's folder, or to a
// folder above it, would do while a sealed SETUP.EXE runs, and records how each step went
// ("ok" or the system's error code) into RECORD, a file of key=value lines.
//   ATTACKER.EXE swap FOLDER PLANTED RECORD
//       renames FOLDER away (to FOLDER-away) and the prepared folder PLANTED to FOLDER:
//       "rename=..." and, once that went, "plant=...".
//   ATTACKER.EXE hold FOLDER RECORD GO TIMEOUT_MS
//       opens FOLDER with delete access, sharing everything ("held=..."), as a program that
//       means to rename it once the run has looked would, and keeps it open until the file GO
//       exists or TIMEOUT_MS have passed.
//   ATTACKER.EXE wait GO TIMEOUT_MS
//       waits until the file GO exists or TIMEOUT_MS have passed: started as the box closer's
//       probe, it keeps a message box up while the test does from outside Wine what no share
//       mode can stop (as a junction retargeted on Windows).
//   ATTACKER.EXE swapstart RECORD PROGRAM PLANTED "COMMAND LINE" FOLDER
//       starts the command line as an administrator under UAC does (the limited linked token),
//       suspended, then renames PROGRAM away (to PROGRAM.away) and copies PLANTED under its
//       name ("swap=..."), lets the program run and records "exit=N" once it has ended: the
//       earliest moment anyone can swap a running program's file.
// Started under any other name than its own (as the program planted in a kit: SETUP.EXE), it
// only writes its command line to planted.txt in the folder named by LAUNCH_E2E_KIT.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kitrun/programs/linkedtoken.h"

namespace {

std::string Outcome(BOOL done) {
    if (done) return "ok";
    char code[16];
    std::snprintf(code, sizeof code, "%lu", static_cast<unsigned long>(GetLastError()));
    return code;
}

void Record(const char* path, const std::string& lines) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return;
    std::fputs(lines.c_str(), out);
    std::fclose(out);
}

int Planted() {
    char folder[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("LAUNCH_E2E_KIT", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    std::string path = std::string(folder, length) + "\\planted.txt";
    Record(path.c_str(), std::string("cmdline=") + GetCommandLineA() + "\n");
    return 0;
}

int Swap(const char* folder, const char* planted, const char* record) {
    const std::string away = std::string(folder) + "-away";
    const BOOL renamed = MoveFileA(folder, away.c_str());
    std::string lines = "rename=" + Outcome(renamed) + "\n";
    if (renamed) lines += "plant=" + Outcome(MoveFileA(planted, folder)) + "\n";
    Record(record, lines);
    return 0;
}

void WaitFor(const char* go, DWORD timeout) {
    for (DWORD waited = 0; waited < timeout && GetFileAttributesA(go) == INVALID_FILE_ATTRIBUTES;
         waited += 50)
        Sleep(50);
}

int Hold(const char* folder, const char* record, const char* go, DWORD timeout) {
    HANDLE held = CreateFileA(folder, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    Record(record, "held=" + Outcome(held != INVALID_HANDLE_VALUE) + "\n");
    WaitFor(go, timeout);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return 0;
}

int SwapStart(const char* record, const char* program, const char* planted, char* commandLine,
              const char* folder) {
    LinkedTokenFailure failure;
    HANDLE token = LimitedLinkedToken(failure);
    if (!token) {
        Record(record, "token=" + std::to_string(failure.error) + "\n");
        return 1;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessAsUserA(token, nullptr, commandLine, nullptr, nullptr, FALSE,
                                              CREATE_SUSPENDED, nullptr, folder, &startup, &process);
    CloseHandle(token);
    if (!started) {
        Record(record, "start=" + Outcome(FALSE) + "\n");
        return 1;
    }
    const std::string away = std::string(program) + ".away";
    BOOL swapped = MoveFileA(program, away.c_str());
    if (swapped) swapped = CopyFileA(planted, program, TRUE);
    std::string lines = "swap=" + Outcome(swapped) + "\n";
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process.hProcess, &code))
        lines += "exit=" + std::to_string(code) + "\n";
    else
        lines += "timeout\n";
    CloseHandle(process.hProcess);
    Record(record, lines);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = std::strrchr(argv[0], '\\');
    name = name ? name + 1 : argv[0];
    if (_strnicmp(name, "ATTACKER", 8) != 0) return Planted();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "swap" && argc == 5) return Swap(argv[2], argv[3], argv[4]);
    if (mode == "hold" && argc == 6) return Hold(argv[2], argv[3], argv[4], std::strtoul(argv[5], nullptr, 10));
    if (mode == "wait" && argc == 4) {
        WaitFor(argv[2], std::strtoul(argv[3], nullptr, 10));
        return 0;
    }
    if (mode == "swapstart" && argc == 7) return SwapStart(argv[2], argv[3], argv[4], argv[5], argv[6]);
    return 2;
}
