// The privilege test's system side: ADVAPI32 is reached at run time through the bound system
// functions, so a system without the service control functions answers "not privileged"
// instead of failing.
#include "host/dllloader.h"
#include "host/systemfunctions_win32.h"

int Win32OpenServiceManagerFullAccess() {
    const Advapi32Functions* advapi = Advapi32();
    if (!advapi) return 0;
    // The service control functions load rpcrt4 by its bare name on their first call (a
    // delay-loaded import of sechost), and a loader may search the application's folder for
    // such a load (Wine does, and so does Windows without SetDefaultDllDirectories where the
    // library is not a known DLL). Loaded by full path first, it is found in memory.
    DllLoader rpc("rpcrt4.dll");
    SC_HANDLE manager = advapi->OpenSCManagerA(nullptr, nullptr, 0xF003F);  // SC_MANAGER_ALL_ACCESS
    if (!manager) return 0;
    advapi->CloseServiceHandle(manager);
    return 1;
}
