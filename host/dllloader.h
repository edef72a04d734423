// DllLoader owns one system library loaded at run time, and the language and component tables
// that name the lookup files.
#ifndef HOST_DLLLOADER_H
#define HOST_DLLLOADER_H

#include <string>

#include "host/languages.h"  // LanguageCode, beside ComponentName

#ifdef _WIN32
#include "host/windows_include.h"

// How the loader may search for the DLLs that a library loaded at run time pulls in. Both
// entries come from kernel32 by GetProcAddress and are null where it lacks them:
// SetDefaultDllDirectories exists from Windows 8 on (Windows 7 with its loader update, Wine),
// SetDllDirectoryA from Windows XP SP1 on.
struct DllSearchFunctions {
    BOOL(WINAPI* setDefaultDllDirectories)(DWORD directoryFlags);
    BOOL(WINAPI* setDllDirectoryA)(LPCSTR folder);
};

// An export of kernel32 that not every Windows has, found at run time so that the program
// still starts where it is missing (nothing is loaded: kernel32 is in every process); null
// where this Windows lacks it.
FARPROC Kernel32Function(const char* name);
template <class Fn>
Fn Kernel32Export(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(Kernel32Function(name)));
}

// kernel32's own entries.
DllSearchFunctions Kernel32DllSearchFunctions();

// Takes the application's folder out of the loader's search for the rest of the process, so a
// DLL planted beside SETUP.EXE (a browser's Downloads folder) is never picked up. Returns 1
// when the search is the system folder alone (SetDefaultDllDirectories); 0 where that call is
// missing or fails: the current folder is then taken out where SetDllDirectoryA exists, and
// every DllLoader asks for the altered search path, under which a library's own dependencies
// are looked for in its folder (the system folder) before anywhere else.
int RestrictDllSearch(const DllSearchFunctions& functions);

// Loads a library of the Windows system folder by its full path, never through the search
// path: a kit runs from folders that users can write to, and a DLL of the same name planted
// beside SETUP.EXE must never be loaded. A missing library brings up no system error box.
class DllLoader {
public:
    explicit DllLoader(const char* libraryName);
    ~DllLoader();
    DllLoader(const DllLoader&) = delete;
    DllLoader& operator=(const DllLoader&) = delete;

    // The export's address, or null when the library is not loaded or lacks it.
    FARPROC GetProc(const char* functionName) const;

    // The LoadLibraryExA flags of every load from now on, as RestrictDllSearch chose them.
    static DWORD LoadFlags();

    std::string name;   // the name given to the constructor
    int loaded = 0;     // 1 when the library was loaded
    HMODULE module = nullptr;
};
#endif

// File name stem of a component index 0-3; any index above 3 gives the stem of component 0.
const char* ComponentName(int componentIndex);

#endif
