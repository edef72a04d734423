// Test child for the end-to-end tests: records what it was given - its command line, current
// folder (as given and in long form), the show state and flags of its STARTUPINFO, chosen
// environment variables - then sleeps and exits as its arguments say.
//   CHILD.EXE record=FILE [sleep=MS] [exit=CODE] [env=NAME,NAME...] [load=DLL] [touch=NAME,...]
//             [hold=NAME,...] [errormode=1]
// load=DLL loads a library by its bare name, the way an unsafe program would: the tests use it
// to show that a library planted in the kit folder is really picked up by such a load.
// touch=NAME,... tries, before anything is recorded, what a program may want to do to the
// kit's files while the utility waits for it: for each file NAME of the record folder, to open
// it for writing, to rename it (and back) and to delete it; for the name "." to rename the
// record folder itself (and back). Each outcome is recorded as "ok" or the system's error
// code: "touch:NAME=write:ok,rename:32,delete:32".
// hold=NAME,... opens each file NAME of the record folder for writing, as an editor that has it
// open would, before the record is written ("hold:NAME=ok" or the error code), and keeps it
// open until the child exits.
// errormode=1 records the child's own error mode ("errormode=N") and the one of the process
// that started it ("parent-errormode=N"), which a thread started in that process asks with
// GetErrorMode: the mode a system passes on to a new process and the one its parent really
// has are told apart, also where the two differ.
// FILE is taken relative to the folder named by the variable LAUNCH_E2E_KIT (the test's kit
// folder), or else to the current folder, so the record lands in the kit whatever folder the
// child lies in and whatever its current folder is. "ended" is appended after the sleep, so a
// test can tell a child that was still running when the utility exited.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Argument(const std::string& commandLine, const char* name) {
    std::string key = std::string(" ") + name + "=";
    std::size_t at = commandLine.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    std::size_t end = commandLine.find(' ', at);
    return commandLine.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string RecordFolder() {
    char folder[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("LAUNCH_E2E_KIT", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "";
    std::string text(folder, length);
    if (text.back() != '\\') text += '\\';
    return text;
}

std::string Outcome(BOOL done) {
    if (done) return "ok";
    char code[16];
    std::snprintf(code, sizeof code, "%lu", static_cast<unsigned long>(GetLastError()));
    return code;
}

std::string Touch(const std::string& folder, const std::string& name) {
    if (name == ".") {
        const std::string kit = folder.substr(0, folder.size() - 1), moved = kit + "-moved";
        const BOOL renamed = MoveFileA(kit.c_str(), moved.c_str());
        const std::string outcome = Outcome(renamed);
        if (renamed) MoveFileA(moved.c_str(), kit.c_str());
        return "folder-rename:" + outcome;
    }
    const std::string path = folder + name, moved = path + ".moved";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string outcome = "write:" + Outcome(file != INVALID_HANDLE_VALUE);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    const BOOL renamed = MoveFileA(path.c_str(), moved.c_str());
    outcome += ",rename:" + Outcome(renamed);
    if (renamed) MoveFileA(moved.c_str(), path.c_str());
    outcome += ",delete:" + Outcome(DeleteFileA(path.c_str()));
    return outcome;
}

// Opens the file for writing and leaves it open; answers the outcome.
std::string Hold(const std::string& folder, const std::string& name) {
    HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return Outcome(file != INVALID_HANDLE_VALUE);  // the handle closes when the child exits
}

// The error mode of this process, without changing it.
UINT OwnErrorMode() {
    const UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}

DWORD ParentProcessId() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof(entry);
    DWORD parent = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

// The parent's error mode: GetErrorMode run on a thread of the parent (kernel32 lies at the
// same address in every process of a session), its result being the thread's exit code.
std::string ParentErrorMode() {
    FARPROC getErrorMode = GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetErrorMode");
    if (!getErrorMode) return "none";
    HANDLE parent = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                    PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
                                FALSE, ParentProcessId());
    if (!parent) return "error:" + Outcome(FALSE);
    HANDLE thread = CreateRemoteThread(
        parent, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(getErrorMode)),
        nullptr, 0, nullptr);
    std::string answer = "error:" + Outcome(FALSE);
    DWORD mode = 0;
    if (thread && WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0 &&
        GetExitCodeThread(thread, &mode))
        answer = std::to_string(mode);
    if (thread) CloseHandle(thread);
    CloseHandle(parent);
    return answer;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::string commandLine = GetCommandLineA();
    std::string record = Argument(commandLine, "record");
    DWORD sleepMs = DWORD(std::strtoul(Argument(commandLine, "sleep").c_str(), nullptr, 10));
    UINT exitCode = UINT(std::strtoul(Argument(commandLine, "exit").c_str(), nullptr, 10));
    std::string names = Argument(commandLine, "env");

    std::string touched;
    const std::string touch = Argument(commandLine, "touch");
    for (std::size_t start = 0; start < touch.size();) {
        std::size_t comma = touch.find(',', start);
        if (comma == std::string::npos) comma = touch.size();
        const std::string name = touch.substr(start, comma - start);
        touched += "touch:" + name + "=" + Touch(RecordFolder(), name) + "\n";
        start = comma + 1;
    }

    const std::string hold = Argument(commandLine, "hold");
    for (std::size_t start = 0; start < hold.size();) {
        std::size_t comma = hold.find(',', start);
        if (comma == std::string::npos) comma = hold.size();
        const std::string name = hold.substr(start, comma - start);
        touched += "hold:" + name + "=" + Hold(RecordFolder(), name) + "\n";
        start = comma + 1;
    }
    if (Argument(commandLine, "errormode") == "1") {
        touched += "errormode=" + std::to_string(OwnErrorMode()) + "\n";
        touched += "parent-errormode=" + ParentErrorMode() + "\n";
    }

    std::string path = record.empty() ? "" : RecordFolder() + record;
    if (!path.empty()) {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out) {
            STARTUPINFOA startup;
            std::memset(&startup, 0, sizeof(startup));
            startup.cb = sizeof(startup);
            GetStartupInfoA(&startup);
            char folder[MAX_PATH] = "";
            GetCurrentDirectoryA(MAX_PATH, folder);
            std::fprintf(out, "cmdline=%s\n", commandLine.c_str());
            std::fprintf(out, "cwd=%s\n", folder);
            // The long form too, so a test can tell that a short-form folder is the kit's.
            char longFolder[MAX_PATH] = "";
            GetLongPathNameA(folder, longFolder, MAX_PATH);
            std::fprintf(out, "cwdlong=%s\n", longFolder);
            std::fprintf(out, "show=%u\n", unsigned(startup.wShowWindow));
            std::fprintf(out, "flags=%lu\n", static_cast<unsigned long>(startup.dwFlags));
            std::fputs(touched.c_str(), out);
            std::size_t start = 0;
            while (start < names.size()) {
                std::size_t comma = names.find(',', start);
                std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                char value[4096];
                DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof(value));
                std::fprintf(out, "env:%s=%s\n", name.c_str(), length && length < sizeof(value) ? value : "");
                start = comma == std::string::npos ? names.size() : comma + 1;
            }
            std::fclose(out);
        }
    }
    std::string library = Argument(commandLine, "load");
    if (!library.empty()) LoadLibraryA(library.c_str());
    if (sleepMs) Sleep(sleepMs);
    if (!path.empty()) {
        FILE* out = std::fopen(path.c_str(), "ab");
        if (out) {
            std::fprintf(out, "ended=1\n");
            std::fclose(out);
        }
    }
    return int(exitCode);
}
