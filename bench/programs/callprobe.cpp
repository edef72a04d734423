// The platform calls SETUP.EXE makes before it launches its command, timed one by one in a
// fresh process (first calls cost the most: libraries are mapped, the time zone and the INI file
// are read once), in SETUP.EXE's order. As in SETUP.EXE, USER32 is loaded by a second thread as
// its first act, and that thread keeps a hidden window (the agent's, made inside the agent
// start's poll, so not part of the extra time); the calls after it then meet the process as
// SETUP.EXE's meet it. The probe imports only KERNEL32 and the C runtime, as the minimal launcher
// does, so each library's load is timed here and not hidden in the start. The kit's INI file
// decides what the kit-dependent steps do, as it does for SETUP.EXE: the debug log's place, the
// lookup file, the Program Files lookup (only for a check path that names it), the path and
// disk space checks. The INI file is read through SETUP.EXE's own functions and the kit
// format's table (ReadKitKey, IsIniTrue), so the probe reads the keys SETUP.EXE reads, as it
// reads them.
// Writes one line per step, "NAME MICROSECONDS", to FILE (relative to its own folder); INI is
// the kit's INI file (also relative), read the way SETUP.EXE reads it.
//   CALLPROBE.EXE FILE INI
#include <windows.h>

#include <shlobj.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "hiddenwindow.h"
#include "host/iniutils.h"
#include "launch/kitformat.h"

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

template <class Fn>
Fn Find(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                   : nullptr;
}

std::string ReadValue(const char* section, KitKeyIndex key, const std::string& ini) {
    std::string value;
    ReadKitKey(section, kKitKeys[key], ini.c_str(), value);
    return value;
}

// The agent thread's first act: USER32 by full path and the window functions from it.
bool LoadWindowFunctions(WindowFunctions& functions) {
    HMODULE user32 = LoadSystemLibrary("USER32.DLL");
    functions.registerClass = Find<decltype(functions.registerClass)>(user32, "RegisterClassA");
    functions.unregisterClass =
        Find<decltype(functions.unregisterClass)>(user32, "UnregisterClassA");
    functions.createWindow = Find<decltype(functions.createWindow)>(user32, "CreateWindowExA");
    functions.defaultProcedure =
        Find<decltype(functions.defaultProcedure)>(user32, "DefWindowProcA");
    functions.getMessage = Find<decltype(functions.getMessage)>(user32, "GetMessageA");
    functions.dispatchMessage =
        Find<decltype(functions.dispatchMessage)>(user32, "DispatchMessageA");
    functions.postQuitMessage =
        Find<decltype(functions.postQuitMessage)>(user32, "PostQuitMessage");
    functions.sendMessage = Find<decltype(functions.sendMessage)>(user32, "SendMessageA");
    return functions.registerClass && functions.unregisterClass && functions.createWindow &&
           functions.defaultProcedure && functions.getMessage && functions.dispatchMessage &&
           functions.postQuitMessage && functions.sendMessage;
}

// The lookup file read as SETUP.EXE's reader reads it: text mode, 4 KB blocks.
void ReadLookupFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rt");
    if (!file) return;
    char block[4096];
    while (std::fread(block, 1, sizeof(block), file) == sizeof(block)) {
    }
    std::fclose(file);
}

// The entries of a check list ("A;1,B,C"), each without its size.
template <class Visit>
void ForEachCheck(const std::string& list, Visit visit) {
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(start, end - start);
        visit(entry.substr(0, entry.find(';')));
        start = end + 1;
    }
}

// The privilege test: ADVAPI32 by full path, rpcrt4 (the service functions load it by name),
// the service control manager opened with all access and closed, rpcrt4 let go.
void OpenServiceManager() {
    HMODULE advapi32 = LoadSystemLibrary("ADVAPI32.DLL");
    HMODULE rpc = LoadSystemLibrary("rpcrt4.dll");
    auto openManager = Find<SC_HANDLE(WINAPI*)(LPCSTR, LPCSTR, DWORD)>(advapi32, "OpenSCManagerA");
    auto closeHandle = Find<BOOL(WINAPI*)(SC_HANDLE)>(advapi32, "CloseServiceHandle");
    if (openManager && closeHandle) {
        if (SC_HANDLE manager = openManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS))
            closeHandle(manager);
    }
    if (rpc) FreeLibrary(rpc);
}

// The first $PROGFILES$ of a kit: ole32 and SHELL32, COM around the shell's folder lookup.
void ProgramFilesFolder() {
    HMODULE ole32 = LoadSystemLibrary("ole32.dll");
    HMODULE shell32 = LoadSystemLibrary("Shell32.dll");
    auto initialize = Find<HRESULT(WINAPI*)(LPVOID)>(ole32, "CoInitialize");
    auto uninitialize = Find<void(WINAPI*)()>(ole32, "CoUninitialize");
    auto location = Find<HRESULT(WINAPI*)(HWND, int, LPITEMIDLIST*)>(shell32,
                                                                     "SHGetSpecialFolderLocation");
    auto path = Find<BOOL(WINAPI*)(LPCITEMIDLIST, LPSTR)>(shell32, "SHGetPathFromIDListA");
    auto allocator = Find<HRESULT(WINAPI*)(IMalloc**)>(shell32, "SHGetMalloc");
    if (!initialize || !uninitialize || !location || !path || !allocator) return;
    bool initialized = SUCCEEDED(initialize(nullptr));
    LPITEMIDLIST items = nullptr;
    if (SUCCEEDED(location(nullptr, 38 /* CSIDL_PROGRAM_FILES */, &items))) {
        char folder[MAX_PATH];
        path(items, folder);
        IMalloc* memory = nullptr;
        if (SUCCEEDED(allocator(&memory)) && memory) {
            memory->Free(items);
            memory->Release();
        }
    }
    if (initialized) uninitialize();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    char file[MAX_PATH] = "", ini[MAX_PATH] = "";
    if (std::sscanf(commandLine, "%259s %259s", file, ini) != 2) return 1;
    const std::string folder = OwnFolder();
    const std::string iniPath = folder + ini;
    const char* const section = kCategorySections[kNtPrivilegedCategory].name;
    StepTimer timer;

    wchar_t widePath[MAX_PATH];
    DWORD wideLength = GetModuleFileNameW(nullptr, widePath, MAX_PATH);
    char path[MAX_PATH * 2], shortPath[MAX_PATH];
    int length = WideCharToMultiByte(CP_ACP, 0x400 /* WC_NO_BEST_FIT_CHARS */, widePath,
                                     int(wideLength), path, sizeof(path) - 1, nullptr, nullptr);
    path[length > 0 ? length : 0] = '\0';
    GetShortPathNameA(path, shortPath, MAX_PATH);
    timer.Done("module-path");

    // Every key of section Control, as SETUP.EXE reads them before its log opens.
    bool debug = false;
    for (int key = 0; key < kKitKeyCount; ++key) {
        if (kKitKeys[key].section != KeySection::Control) continue;
        const std::string value = ReadValue(kControlSection, KitKeyIndex(key), iniPath);
        if (key == kEnableDebugKey || key == kLogKey) debug = debug || IsIniTrue(value);
    }
    timer.Done("control-ini-reads");

    std::string lookupFile;
    for (const char* code : {"FR", "ES", "DE", "JP"}) {
        struct _stat status;
        const std::string name = folder + "RuzIre" + code + ".LKP";
        if (_stat(name.c_str(), &status) == 0 && lookupFile.empty()) lookupFile = name;
    }
    char language[8];
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, language, sizeof(language));
    timer.Done("language");

    std::time_t now = std::time(nullptr);
    std::tm* local = std::localtime(&now);
    timer.Done("local-time");

    if (!lookupFile.empty()) ReadLookupFile(lookupFile);
    timer.Done("lookup-file-read");

    FILE* log = std::fopen(debug ? (folder + "CALLPROBE.TXT").c_str() : "NUL:", "at");
    if (log) {
        for (const char* line : {"banner", "Command line : "}) {
            std::fputs(line, log);
            std::fputc('\n', log);
            std::fflush(log);
        }
        std::fclose(log);
    }
    timer.Done("open-log");

    HiddenWindowThread agent;
    agent.Start(instance, LoadWindowFunctions);
    timer.Done("agent-window");

    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    OpenServiceManager();
    timer.Done("service-manager");

    std::string checkPaths, freeSpace;
    for (KitKeyIndex key :
         {kCommandKey, kMessageTitleKey, kMessageTextKey, kCheckPathKey, kFreeSpaceKey}) {
        const std::string value = ReadValue(section, key, iniPath);
        if (key == kCheckPathKey) checkPaths = value;
        if (key == kFreeSpaceKey) freeSpace = value;
    }
    timer.Done("five-ini-reads");

    if (checkPaths.find("$PROGFILES$") != std::string::npos) ProgramFilesFolder();
    timer.Done("program-files");

    ForEachCheck(checkPaths, [](const std::string& checked) {
        struct _stat status;
        _stat(checked.c_str(), &status);
    });
    timer.Done("path-checks");

    ForEachCheck(freeSpace, [](const std::string&) {
        ULARGE_INTEGER available, total, free;
        GetDiskFreeSpaceExA("C:\\", &available, &total, &free);
    });
    timer.Done("disk-space-checks");

    ReadValue(section, kVisibleKey, iniPath);
    SetCurrentDirectoryA(folder.c_str());
    char expanded[1000];
    ExpandEnvironmentStringsA("STAMPCHILD.EXE %WINDIR%", expanded, sizeof(expanded));
    timer.Done("launch-preparation");

    agent.Close();
    FILE* out = std::fopen((folder + file).c_str(), "wb");
    if (!out) return 2;
    std::fputs(timer.Lines().c_str(), out);
    std::fclose(out);
    (void)local;
    return 0;
}
