// The native build's reading of a Windows path, so that code which names its files the Windows
// way (the module folder, a backslash, the base name) opens real files in the unit tests.
#ifndef HOST_NATIVEPATH_H
#define HOST_NATIVEPATH_H

#include <string>

#ifndef _WIN32
// Backslashes become slashes, and the null device "NUL:" (or "NUL", in any letter case)
// becomes /dev/null.
std::string NativePath(const std::string& windowsPath);
#endif

#endif
