// The one table of the functions the program takes from system libraries other than KERNEL32
// and the C runtime. Each library is loaded by its full path in the system folder (DllLoader)
// and bound on its first use, so the executable imports nothing else and no library that these
// pull in can come from the application's folder. A library's accessor answers null when the
// library or one of its functions cannot be bound; the failure is reported once
// (host/systemlibraries.h). Each list names the functions of one library once: the table's
// members and the names looked up are both made from it.
#ifndef HOST_SYSTEMFUNCTIONS_WIN32_H
#define HOST_SYSTEMFUNCTIONS_WIN32_H

#include "host/windows_include.h"

#include <msi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winnetwk.h>
#include <winsvc.h>
#include <winver.h>

#define LAUNCH_USER32_FUNCTIONS(F)                                                              \
    F(RegisterClassA) F(UnregisterClassA) F(CreateWindowExA) F(DefWindowProcA) F(GetMessageA)  \
    F(PeekMessageA) F(TranslateMessage) F(DispatchMessageA) F(PostQuitMessage) F(SendMessageA)  \
    F(MessageBoxA) F(wsprintfA)
#define LAUNCH_SHELL32_FUNCTIONS(F) \
    F(SHGetSpecialFolderLocation) F(SHGetPathFromIDListA) F(SHGetMalloc) F(ShellExecuteExA)
#define LAUNCH_OLE32_FUNCTIONS(F) F(CoInitialize) F(CoUninitialize)
#define LAUNCH_ADVAPI32_FUNCTIONS(F) \
    F(OpenSCManagerA) F(CloseServiceHandle) F(OpenProcessToken) F(GetTokenInformation)          \
    F(RegOpenKeyExA) F(RegQueryValueExA) F(RegCloseKey)
#define LAUNCH_SHFOLDER_FUNCTIONS(F) F(SHGetFolderPathA)
#define LAUNCH_MSI_FUNCTIONS(F) F(MsiQueryProductStateA) F(MsiGetProductInfoA)
#define LAUNCH_VERSION_FUNCTIONS(F) F(GetFileVersionInfoSizeA) F(GetFileVersionInfoA) F(VerQueryValueA)
#define LAUNCH_MPR_FUNCTIONS(F) F(WNetGetUniversalNameA)

// A member of the system function's own type, named like it.
#define LAUNCH_FUNCTION_MEMBER(name) decltype(&::name) name;

struct User32Functions { LAUNCH_USER32_FUNCTIONS(LAUNCH_FUNCTION_MEMBER) };
struct Shell32Functions { LAUNCH_SHELL32_FUNCTIONS(LAUNCH_FUNCTION_MEMBER) };
struct Ole32Functions { LAUNCH_OLE32_FUNCTIONS(LAUNCH_FUNCTION_MEMBER) };
struct Advapi32Functions { LAUNCH_ADVAPI32_FUNCTIONS(LAUNCH_FUNCTION_MEMBER) };
struct ShFolderFunctions { LAUNCH_SHFOLDER_FUNCTIONS(LAUNCH_FUNCTION_MEMBER) };
struct MsiFunctions { LAUNCH_MSI_FUNCTIONS(LAUNCH_FUNCTION_MEMBER) };
struct VersionFunctions { LAUNCH_VERSION_FUNCTIONS(LAUNCH_FUNCTION_MEMBER) };
struct MprFunctions { LAUNCH_MPR_FUNCTIONS(LAUNCH_FUNCTION_MEMBER) };

#undef LAUNCH_FUNCTION_MEMBER

// The bound functions, or null. The first call of each binds the library: USER32's is the
// agent thread's first act (or the main thread's first use when no agent thread was started),
// every other library's the main thread's. The threading rule is BindSystemLibrary's.
const User32Functions* User32();
const Shell32Functions* Shell32();
const Ole32Functions* Ole32();
const Advapi32Functions* Advapi32();
const ShFolderFunctions* ShFolder();
const MsiFunctions* Msi();
const VersionFunctions* Version();
const MprFunctions* Mpr();

// An export of a system library that not every Windows has, once the library is bound; null
// where this Windows lacks it or the library could not be bound. `library` is a SystemLibrary.
FARPROC OptionalSystemFunction(int library, const char* name);
// The same for USER32 (the window station functions, which the Windows 95 family lacks).
FARPROC User32OptionalFunction(const char* name);

#endif
