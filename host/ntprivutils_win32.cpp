// The privilege test's system side: ADVAPI32 is reached at run time through the bound system
// functions, so a system without the service control functions answers "not privileged"
// instead of failing.
#include "host/dllloader.h"
#include "host/handle_win32.h"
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

// TokenElevationType exists from Vista on; before, GetTokenInformation refuses the class and
// the answer is 0, as where ADVAPI32 cannot be bound.
int Win32TokenElevationType() {
    const Advapi32Functions* advapi = Advapi32();
    if (!advapi) return 0;
    HANDLE token = nullptr;
    if (!advapi->OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
    Handle owner;
    owner.Attach(token);
    const TOKEN_INFORMATION_CLASS kTokenElevationType = TOKEN_INFORMATION_CLASS(18);
    DWORD type = 0, size = 0;
    if (!advapi->GetTokenInformation(token, kTokenElevationType, &type, sizeof(type), &size))
        return 0;
    return int(type);
}
