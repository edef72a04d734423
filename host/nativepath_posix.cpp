// Windows paths read by the native build: the unit tests name their files as SETUP.EXE does.
#include "host/nativepath.h"

#include <algorithm>

#include "host/text.h"

std::string NativePath(const std::string& windowsPath) {
    std::string device = windowsPath;
    UpperAscii(device);
    if (device == "NUL:" || device == "NUL") return "/dev/null";
    std::string path = windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
