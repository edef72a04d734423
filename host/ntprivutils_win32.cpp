// The privilege test's system side: ADVAPI32 is reached at run time through DllLoader, so a
// system without the service control functions answers "not privileged" instead of failing.
#include "host/dllloader.h"

#include <winsvc.h>

typedef SC_HANDLE(WINAPI* OpenSCManagerFn)(LPCSTR, LPCSTR, DWORD);
typedef BOOL(WINAPI* CloseServiceHandleFn)(SC_HANDLE);

int Win32OpenServiceManagerFullAccess() {
    DllLoader advapi("ADVAPI32.DLL");
    if (!advapi.loaded) return 0;
    OpenSCManagerFn openManager =
        reinterpret_cast<OpenSCManagerFn>(reinterpret_cast<void*>(advapi.GetProc("OpenSCManagerA")));
    CloseServiceHandleFn closeHandle = reinterpret_cast<CloseServiceHandleFn>(
        reinterpret_cast<void*>(advapi.GetProc("CloseServiceHandle")));
    if (!openManager || !closeHandle) return 0;
    SC_HANDLE manager = openManager(nullptr, nullptr, 0xF003F);  // SC_MANAGER_ALL_ACCESS
    if (!manager) return 0;
    closeHandle(manager);
    return 1;
}
