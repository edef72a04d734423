// DllLoader: the full path in the system folder stands in for the bare name, so the loader's
// search order (which starts with the application's folder) never comes into play.
#include "host/dllloader.h"

DllLoader::DllLoader(const char* libraryName) : name(libraryName ? libraryName : "") {
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::string path(folder, length);
    if (path.back() != '\\') path += '\\';
    path += name;

    UINT previousMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    module = LoadLibraryA(path.c_str());
    SetErrorMode(previousMode);
    if (module) loaded = 1;
}

DllLoader::~DllLoader() {
    if (loaded) FreeLibrary(module);
}

FARPROC DllLoader::GetProc(const char* functionName) const {
    if (!loaded) return nullptr;
    return GetProcAddress(module, functionName);
}
