// The platform calls SETUP.EXE makes before it launches its command, timed one by one in a
// fresh process (first calls cost the most: libraries are mapped, the time zone and the INI file
// are read once), in SETUP.EXE's order. It imports only KERNEL32 and the C runtime, as the
// minimal launcher does, so each library's load is timed here and not hidden in the start.
// Writes one line per step, "NAME MICROSECONDS", to FILE (relative to its own folder); INI is
// the kit's INI file (also relative), read the way SETUP.EXE reads it.
//   CALLPROBE.EXE FILE INI
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

std::string OwnFolder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path, length);
    return text.substr(0, text.rfind('\\') + 1);
}

HMODULE LoadSystemLibrary(const char* name) {
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return LoadLibraryA((std::string(folder, length) + "\\" + name).c_str());
}

// Keeps the steps' times in memory; the results file is written once all steps are done.
class StepTimer {
public:
    StepTimer() {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&last_);
    }
    void Done(const char* name) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        char line[128];
        std::snprintf(line, sizeof(line), "%s %.0f\n", name,
                      double(now.QuadPart - last_.QuadPart) * 1e6 / double(frequency_.QuadPart));
        lines_ += line;
        QueryPerformanceCounter(&last_);
    }
    const std::string& Lines() const { return lines_; }

private:
    LARGE_INTEGER frequency_, last_;
    std::string lines_;
};

typedef SC_HANDLE(WINAPI* OpenSCManagerFn)(LPCSTR, LPCSTR, DWORD);
typedef BOOL(WINAPI* CloseServiceHandleFn)(SC_HANDLE);

void ReadValue(const char* section, const char* key, const std::string& ini) {
    char value[1024];
    GetPrivateProfileStringA(section, key, "", value, sizeof(value), ini.c_str());
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    char file[MAX_PATH] = "", ini[MAX_PATH] = "";
    if (std::sscanf(commandLine, "%259s %259s", file, ini) != 2) return 1;
    const std::string folder = OwnFolder();
    const std::string iniPath = folder + ini;
    StepTimer timer;

    HMODULE user32 = LoadSystemLibrary("USER32.dll");
    timer.Done("load-user32");
    HMODULE ole32 = LoadSystemLibrary("ole32.dll");
    HMODULE shell32 = LoadSystemLibrary("SHELL32.dll");
    timer.Done("load-ole32-shell32");

    std::time_t now = std::time(nullptr);
    std::tm* local = std::localtime(&now);
    timer.Done("local-time");

    char path[MAX_PATH], shortPath[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    GetShortPathNameA(path, shortPath, MAX_PATH);
    timer.Done("module-path");

    ReadValue("Control", "EnableDebug", iniPath);
    timer.Done("first-ini-read");

    FILE* log = std::fopen("NUL:", "at");
    if (log) std::fclose(log);
    timer.Done("open-log-on-nul");

    HMODULE advapi32 = LoadSystemLibrary("ADVAPI32.DLL");
    OpenSCManagerFn openManager = advapi32 ? reinterpret_cast<OpenSCManagerFn>(
        reinterpret_cast<void*>(GetProcAddress(advapi32, "OpenSCManagerA"))) : nullptr;
    CloseServiceHandleFn closeHandle = advapi32 ? reinterpret_cast<CloseServiceHandleFn>(
        reinterpret_cast<void*>(GetProcAddress(advapi32, "CloseServiceHandle"))) : nullptr;
    if (openManager && closeHandle) {
        if (SC_HANDLE manager = openManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS))
            closeHandle(manager);
    }
    if (advapi32) FreeLibrary(advapi32);
    timer.Done("service-manager");

    for (const char* key : {"Command", "MessageTitle", "MessageText", "CheckPath", "FreeSpace",
                            "Visible"})
        ReadValue("Windows NT - Privileged", key, iniPath);
    timer.Done("six-ini-reads");

    char expanded[1000];
    ExpandEnvironmentStringsA("STAMPCHILD.EXE %WINDIR%", expanded, sizeof(expanded));
    timer.Done("environment-expansion");

    FILE* out = std::fopen((folder + file).c_str(), "wb");
    if (!out) return 2;
    std::fputs(timer.Lines().c_str(), out);
    std::fclose(out);
    (void)user32, (void)ole32, (void)shell32, (void)local;
    return 0;
}
