// Operating-system family tests. Each call asks the system again; nothing is cached.
#ifndef HOST_WINVERSION_H
#define HOST_WINVERSION_H

int IsWindows9x();  // Windows 95 family (platform 1)
int IsWindowsNT();  // NT family (platform 2)
// Major version in the low byte of GetVersion, minor in the next byte.
void GetWindowsVersion(int& major, int& minor);
int IsWindows98();  // Windows 95 family with version 4.x, x above 0 (98 and Me)

#endif
