// Operating-system family tests. Each call asks the system again; nothing is cached.
#ifndef HOST_WINVERSION_H
#define HOST_WINVERSION_H

// GetVersionEx's platform identifiers of the two families.
const unsigned long kPlatformWindows = 1;  // VER_PLATFORM_WIN32_WINDOWS: 95, 98 and Me
const unsigned long kPlatformNT = 2;       // VER_PLATFORM_WIN32_NT

int IsWindows9x();  // Windows 95 family (kPlatformWindows)
int IsWindowsNT();  // NT family (kPlatformNT)
// Major version in the low byte of GetVersion, minor in the next byte.
void GetWindowsVersion(int& major, int& minor);
int IsWindows98();  // Windows 95 family with version 4.x, x above 0 (98 and Me)

#endif
