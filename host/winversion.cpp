/*
 * Family tests compare ThePlatform()'s GetVersionEx platform identifier, answering 0 unless that
 * call returns 1. IsWindows98 adds the version byte check.
 */
#include "host/winversion.h"

#include "host/platform.h"

namespace {
int PlatformIs(unsigned long wanted) {
    unsigned long platformId = 0;
    return ThePlatform().getVersionEx(&platformId) == 1 && platformId == wanted ? 1 : 0;
}
}  // namespace

int IsWindows9x() { return PlatformIs(kPlatformWindows); }
int IsWindowsNT() { return PlatformIs(kPlatformNT); }

void GetWindowsVersion(int& major, int& minor) {
    unsigned long version = ThePlatform().getVersion();
    major = int(version & 0xFF);
    minor = int((version >> 8) & 0xFF);
}

int IsWindows98() {
    if (!IsWindows9x()) return 0;
    int major = 0, minor = 0;
    GetWindowsVersion(major, minor);
    // Version 4.10 gives major 4, minor 10, so 1. Version 4.0 gives 0.
    return major == 4 && minor > 0 ? 1 : 0;
}
