// DllLoader owns one system library loaded at run time, and the language and component tables
// that name the lookup files.
#ifndef HOST_DLLLOADER_H
#define HOST_DLLLOADER_H

#include <string>

#ifdef _WIN32
#include "host/windows_include.h"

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

    std::string name;   // the name given to the constructor
    int loaded = 0;     // 1 when the library was loaded
    HMODULE module = nullptr;
};
#endif

// Two-letter code of a language index 0-6 ("EN", "FR", "DE", "ES", "RU", "IT", "JP");
// any index above 6 gives "EN".
const char* LanguageCode(int languageIndex);
// File name stem of a component index 0-3; any index above 3 gives the stem of component 0.
const char* ComponentName(int componentIndex);

#endif
