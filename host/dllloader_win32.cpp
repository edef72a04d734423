// DllLoader: the full path in the system folder stands in for the bare name, so the loader's
// search order (which starts with the application's folder) never comes into play for the
// library itself; RestrictDllSearch keeps the application's folder out of the search for the
// libraries that it pulls in.
#include "host/dllloader.h"

namespace {

const DWORD kSearchSystem32 = 0x800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

// Until the search is restricted to the system folder, every load asks for the altered search
// path: dependencies are looked for beside the library first, that is in the system folder.
DWORD g_loadFlags = LOAD_WITH_ALTERED_SEARCH_PATH;

}  // namespace

FARPROC Kernel32Function(const char* name) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}

DllSearchFunctions Kernel32DllSearchFunctions() {
    DllSearchFunctions functions;
    functions.setDefaultDllDirectories =
        Kernel32Export<BOOL(WINAPI*)(DWORD)>("SetDefaultDllDirectories");
    functions.setDllDirectoryA = Kernel32Export<BOOL(WINAPI*)(LPCSTR)>("SetDllDirectoryA");
    return functions;
}

int RestrictDllSearch(const DllSearchFunctions& functions) {
    if (functions.setDefaultDllDirectories && functions.setDefaultDllDirectories(kSearchSystem32)) {
        // A full path with no search flags now searches the system folder alone for the
        // library's dependencies; the altered search path would bring back the current folder
        // and PATH.
        g_loadFlags = 0;
        return 1;
    }
    // No call takes the application's folder out of the standard search here; the empty
    // folder takes the current folder out of it.
    if (functions.setDllDirectoryA) functions.setDllDirectoryA("");
    g_loadFlags = LOAD_WITH_ALTERED_SEARCH_PATH;
    return 0;
}

DWORD DllLoader::LoadFlags() { return g_loadFlags; }

DllLoader::DllLoader(const char* libraryName) : name(libraryName ? libraryName : "") {
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::string path(folder, length);
    if (path.back() != '\\') path += '\\';
    path += name;

    // Added to the mode the process has (an unattended run's SEM_FAILCRITICALERRORS stays).
    UINT previousMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    SetErrorMode(previousMode | SEM_NOOPENFILEERRORBOX);
    module = LoadLibraryExA(path.c_str(), nullptr, g_loadFlags);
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
