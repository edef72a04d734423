// Whether anybody can see a box this process shows: a service's window station (session 0's
// on Vista and later) lacks WSF_VISIBLE, and a box there waits forever. The window station
// functions are missing from the Windows 95 family, which has one visible desktop.
#include "host/systemfunctions_win32.h"

int Win32WindowStationVisible() {
    typedef HWINSTA(WINAPI * GetStationFn)();
    typedef BOOL(WINAPI * GetObjectInfoFn)(HANDLE, int, PVOID, DWORD, LPDWORD);
    auto getStation = reinterpret_cast<GetStationFn>(
        reinterpret_cast<void*>(User32OptionalFunction("GetProcessWindowStation")));
    auto getInfo = reinterpret_cast<GetObjectInfoFn>(
        reinterpret_cast<void*>(User32OptionalFunction("GetUserObjectInformationA")));
    if (!getStation || !getInfo) return 1;
    HWINSTA station = getStation();  // not to be closed
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    if (!station || !getInfo(station, UOI_FLAGS, &flags, sizeof(flags), &needed)) return 1;
    return (flags.dwFlags & WSF_VISIBLE) ? 1 : 0;
}
