// A made-up executable path for the tests of code that asks where SETUP.EXE lies: the seam's
// module name answers fakemodule::path, and its short-path answer turns the one long folder
// name the tests use, "Program Files", into PROGRA~1.
#ifndef TESTS_UNIT_FAKE_MODULE_PATH_H
#define TESTS_UNIT_FAKE_MODULE_PATH_H

#include <cstring>
#include <string>

#include "host/platform.h"

namespace fakemodule {

inline const char* path = "";

inline unsigned ModuleFileName(char* buffer, unsigned size) {
    std::size_t length = std::strlen(path);
    if (length >= size) length = size - 1;
    std::memcpy(buffer, path, length);
    buffer[length] = '\0';
    return unsigned(length);
}

inline unsigned ShortPathName(const char* longPath, char* buffer, unsigned size) {
    std::string text = longPath;
    std::size_t at = text.find("Program Files");
    if (at != std::string::npos) text.replace(at, 13, "PROGRA~1");
    if (text.size() >= size) return unsigned(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return unsigned(text.size());
}

// Points the seam at the made-up executable path.
inline void Install(const char* executablePath) {
    path = executablePath;
    ThePlatform().getModuleFileName = ModuleFileName;
    ThePlatform().getShortPathName = ShortPathName;
}

}  // namespace fakemodule

#endif
