// The system's sources of the Program Files folder: the two shell methods, each
// loading its library through DllLoader, from the Windows system folder by full path, never by
// bare name (a "shfolder.dll" planted beside SETUP.EXE must not be loaded and run). COM's
// CoInitialize/CoUninitialize and SHGetMalloc are linked directly (ole32, shell32).
#include <cstdlib>

#include "host/dllloader.h"
#include "host/windows_include.h"
#include "launch/programfilesfolder.h"

#include <objbase.h>
#include <shlobj.h>

namespace {

const int kCsidlProgramFiles = 38;  // CSIDL_PROGRAM_FILES
const unsigned kPathBuffer = 260;   // MAX_PATH

typedef HRESULT(WINAPI* SHGetSpecialFolderLocationFn)(HWND, int, LPITEMIDLIST*);
typedef BOOL(WINAPI* SHGetPathFromIDListAFn)(LPCITEMIDLIST, LPSTR);
typedef HRESULT(WINAPI* SHGetFolderPathAFn)(HWND, int, HANDLE, DWORD, LPSTR);

template <class Fn>
Fn ProcOf(const DllLoader& library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(library.GetProc(name)));
}

int Win32ComInitialize() {
    // S_OK or S_FALSE must be balanced by CoUninitialize; a failure must not be.
    return SUCCEEDED(CoInitialize(nullptr)) ? 1 : 0;
}

void Win32ComUninitialize() { CoUninitialize(); }

int Win32ShellSpecialFolder(std::string& folder) {
    DllLoader shell("Shell32.dll");  // frees the library whenever it was loaded
    SHGetSpecialFolderLocationFn getLocation =
        ProcOf<SHGetSpecialFolderLocationFn>(shell, "SHGetSpecialFolderLocation");
    SHGetPathFromIDListAFn getPath = ProcOf<SHGetPathFromIDListAFn>(shell, "SHGetPathFromIDListA");
    if (!getLocation || !getPath) return 0;

    LPITEMIDLIST items = nullptr;
    if (FAILED(getLocation(nullptr, kCsidlProgramFiles, &items))) return 0;
    char buffer[kPathBuffer] = "";
    int found = getPath(items, buffer) ? 1 : 0;
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
        allocator->Free(items);
        allocator->Release();
    }
    if (found) folder = buffer;
    return found;
}

int Win32ShFolderPath(std::string& folder) {
    DllLoader shfolder("shfolder.dll");
    SHGetFolderPathAFn getFolderPath = ProcOf<SHGetFolderPathAFn>(shfolder, "SHGetFolderPathA");
    if (!getFolderPath) return 0;
    char buffer[kPathBuffer] = "";
    if (FAILED(getFolderPath(nullptr, kCsidlProgramFiles, nullptr, 0, buffer))) return 0;
    folder = buffer;
    return 1;
}

const char* Win32Getenv(const char* name) { return std::getenv(name); }

}  // namespace

ProgramFilesSources PlatformProgramFilesSources() {
    ProgramFilesSources sources;
    sources.comInitialize = Win32ComInitialize;
    sources.comUninitialize = Win32ComUninitialize;
    sources.shellSpecialFolder = Win32ShellSpecialFolder;
    sources.shFolderPath = Win32ShFolderPath;
    sources.getEnvironment = Win32Getenv;
    return sources;
}
