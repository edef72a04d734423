// A made-up executable path for the tests of code that asks where SETUP.EXE lies: the seam's
// module name answers fakemodule::path, and its short-path answer turns the one long folder
// name the tests use, "Program Files", into PROGRA~1. On the NT family the system also gives
// the path in UTF-16: fakemodule::InstallWide answers that, with the 8.3 forms listed in
// fakemodule::wideShortForms (the native seam converts to Latin-1, '?' for anything else).
#ifndef TESTS_UNIT_FAKE_MODULE_PATH_H
#define TESTS_UNIT_FAKE_MODULE_PATH_H

#include <cstring>
#include <map>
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

// UTF-16 names of the system: the module path, and the 8.3 form of each path that has one.
// A path not listed has none; one listed with itself is on a volume without short names.
inline std::u16string widePath;
inline std::map<std::u16string, std::u16string> wideShortForms;

inline unsigned CopyWide(const std::u16string& text, char16_t* buffer, unsigned size) {
    if (text.size() >= size) return unsigned(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = u'\0';
    return unsigned(text.size());
}

inline unsigned WideModuleFileName(char16_t* buffer, unsigned size) {
    return CopyWide(widePath, buffer, size);
}

inline unsigned WideShortPathName(const char16_t* path, char16_t* buffer, unsigned size) {
    auto found = wideShortForms.find(path);
    return found == wideShortForms.end() ? 0 : CopyWide(found->second, buffer, size);
}

// Points the seam at a made-up executable path that the system gives in UTF-16 too (an empty
// wide path: the system gives none, as on the Windows 95 family), with no 8.3 forms yet.
inline void InstallWide(const char* ansiPath, const std::u16string& executablePath) {
    Install(ansiPath);
    widePath = executablePath;
    wideShortForms.clear();
    ThePlatform().getModuleFileNameWide = WideModuleFileName;
    ThePlatform().getShortPathNameWide = WideShortPathName;
}

}  // namespace fakemodule

#endif
