// The privilege test's system side: ADVAPI32 is reached at run time through the bound system
// functions, so a system without the service control functions answers "not privileged"
// instead of failing.
#include "host/systemfunctions_win32.h"

int Win32OpenServiceManagerFullAccess() {
    const Advapi32Functions* advapi = Advapi32();
    if (!advapi) return 0;
    SC_HANDLE manager = advapi->OpenSCManagerA(nullptr, nullptr, 0xF003F);  // SC_MANAGER_ALL_ACCESS
    if (!manager) return 0;
    advapi->CloseServiceHandle(manager);
    return 1;
}
