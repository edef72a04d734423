// Binding of the system function table: each library is loaded once, by DllLoader, and stays
// loaded for the rest of the process; its loader frees it at exit.
#include "host/systemfunctions_win32.h"

#include <memory>

#include "host/dllloader.h"
#include "host/platform.h"
#include "host/systemlibraries.h"

namespace {

User32Functions g_user32;
Shell32Functions g_shell32;
Ole32Functions g_ole32;
Advapi32Functions g_advapi32;
ShFolderFunctions g_shfolder;
MsiFunctions g_msi;
VersionFunctions g_version;
MprFunctions g_mpr;

// Constant-initialised, so usable from any static initialiser; destroyed at exit.
std::unique_ptr<DllLoader> g_loaders[kSystemLibraryCount];

// The export, or null; a missing one clears `found`.
FARPROC Find(const DllLoader& loader, const char* name, int& found) {
    FARPROC address = loader.GetProc(name);
    if (!address) found = 0;
    return address;
}

#define LAUNCH_BIND_FUNCTION(name)                                                \
    table.name = reinterpret_cast<decltype(table.name)>(                          \
        reinterpret_cast<void*>(Find(loader, #name, found)));

// Fill(loader, found) of one library: every function of its list, looked up in the loaded
// library, into its table.
#define LAUNCH_DEFINE_FILL(Fill, tableObject, functionList)    \
    void Fill(const DllLoader& loader, int& found) {           \
        auto& table = tableObject;                             \
        functionList(LAUNCH_BIND_FUNCTION)                     \
    }

LAUNCH_DEFINE_FILL(FillUser32, g_user32, LAUNCH_USER32_FUNCTIONS)
LAUNCH_DEFINE_FILL(FillShell32, g_shell32, LAUNCH_SHELL32_FUNCTIONS)
LAUNCH_DEFINE_FILL(FillOle32, g_ole32, LAUNCH_OLE32_FUNCTIONS)
LAUNCH_DEFINE_FILL(FillAdvapi32, g_advapi32, LAUNCH_ADVAPI32_FUNCTIONS)
LAUNCH_DEFINE_FILL(FillShFolder, g_shfolder, LAUNCH_SHFOLDER_FUNCTIONS)
LAUNCH_DEFINE_FILL(FillMsi, g_msi, LAUNCH_MSI_FUNCTIONS)
LAUNCH_DEFINE_FILL(FillVersion, g_version, LAUNCH_VERSION_FUNCTIONS)
LAUNCH_DEFINE_FILL(FillMpr, g_mpr, LAUNCH_MPR_FUNCTIONS)

#undef LAUNCH_DEFINE_FILL
#undef LAUNCH_BIND_FUNCTION

// In the order of SystemLibrary.
void (*const kFill[kSystemLibraryCount])(const DllLoader&, int&) = {
    FillUser32, FillShell32, FillOle32, FillAdvapi32, FillShFolder, FillMsi, FillVersion, FillMpr};

}  // namespace

int Win32BindSystemLibrary(int library) {
    std::unique_ptr<DllLoader>& loader = g_loaders[library];
    if (!loader) loader.reset(NewOrNull<DllLoader>(SystemLibraryName(SystemLibrary(library))));
    if (!loader || !loader->loaded) return 0;
    int found = 1;
    kFill[library](*loader, found);
    return found;
}

const User32Functions* User32() { return BindSystemLibrary(kUser32) ? &g_user32 : nullptr; }
const Shell32Functions* Shell32() { return BindSystemLibrary(kShell32) ? &g_shell32 : nullptr; }
const Ole32Functions* Ole32() { return BindSystemLibrary(kOle32) ? &g_ole32 : nullptr; }
const Advapi32Functions* Advapi32() {
    return BindSystemLibrary(kAdvapi32) ? &g_advapi32 : nullptr;
}
const ShFolderFunctions* ShFolder() {
    return BindSystemLibrary(kShFolder) ? &g_shfolder : nullptr;
}
const MsiFunctions* Msi() { return BindSystemLibrary(kMsi) ? &g_msi : nullptr; }
const VersionFunctions* Version() { return BindSystemLibrary(kVersion) ? &g_version : nullptr; }
const MprFunctions* Mpr() { return BindSystemLibrary(kMpr) ? &g_mpr : nullptr; }

FARPROC OptionalSystemFunction(int library, const char* name) {
    if (!BindSystemLibrary(SystemLibrary(library)) || !g_loaders[library]) return nullptr;
    return g_loaders[library]->GetProc(name);
}

FARPROC User32OptionalFunction(const char* name) { return OptionalSystemFunction(kUser32, name); }
