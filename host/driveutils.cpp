// Module path and drive functions. The module path and the temporary folder are read through
// the platform seam, so that the path rules (folder, base name, extension, which form the code
// page can name) are tested natively on made-up paths.
#include "host/driveutils.h"

#include <cstring>

#include "host/platform.h"

namespace {
const unsigned kMaxPath = 260;
const unsigned kMaxWidePath = 1024;  // UTF-16 units of a module or temporary folder path

// Converts a UTF-16 text into the code page: 1 when every character kept a form of its own,
// 0 when some became the default character, -1 when the system made no conversion (out is
// then left as it was).
int ToAnsi(const char16_t* text, unsigned length, std::string& out) {
    char buffer[2 * kMaxWidePath];  // a double-byte code page takes up to two bytes a unit
    int usedDefault = 0;
    int bytes = ThePlatform().wideToAnsi(text, length, buffer, sizeof(buffer), &usedDefault);
    if (bytes <= 0) return -1;
    out.assign(buffer, unsigned(bytes));
    return !usedDefault;
}

// The forms in which the code page can name a path.
enum AnsiForm { kNoConversion, kLongForm, kShortForm, kNoAnsiForm };

// A NUL-terminated UTF-16 path in the code page, into out: as it is where every character has
// a form there; else its 8.3 form where that has (a volume without short names gives the long
// form back, which has not); else with default characters, which no file name holds.
AnsiForm AnsiFormOf(const char16_t* path, unsigned length, std::string& out) {
    const int exact = ToAnsi(path, length, out);
    if (exact) return exact > 0 ? kLongForm : kNoConversion;
    char16_t shortPath[kMaxWidePath];
    unsigned shortLength = ThePlatform().getShortPathNameWide(path, shortPath, kMaxWidePath);
    return shortLength < kMaxWidePath && ToAnsi(shortPath, shortLength, out) > 0 ? kShortForm
                                                                                : kNoAnsiForm;
}

std::string ModulePath(unsigned bufferSize) {
    std::string buffer(bufferSize, '\0');
    unsigned length = ThePlatform().getModuleFileName(&buffer[0], bufferSize);
    if (length >= bufferSize) length = bufferSize - 1;  // truncated: the system gave no NUL
    buffer.resize(length);
    return buffer;
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOfPath(const std::string& path, int keepExtension) {
    std::size_t slash = path.rfind('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!keepExtension) {
        std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    return name;
}

void GetProgramFolder(std::string& out, int shortForm) {
    std::string path = ModulePath(kMaxPath);
    if (shortForm) MakeShortPath(path);
    out = FolderOfPath(path);
    AddTrailingBackslash(out);
}

void GetProgramFileName(std::string& out, int keepExtension) {
    out = FileNameOfPath(ModulePath(1024), keepExtension);
}

KitLocation FindKitLocation() {
    std::string path;      // the module path in the code page
    std::string longName;  // the long file name, where the path is not in its long form
    char16_t wide[kMaxWidePath];
    const unsigned length = ThePlatform().getModuleFileNameWide(wide, kMaxWidePath);
    AnsiForm form = kNoConversion;
    if (length && length < kMaxWidePath) {
        wide[length] = u'\0';
        form = AnsiFormOf(wide, length, path);
        unsigned nameAt = length;
        while (nameAt > 0 && wide[nameAt - 1] != u'\\') --nameAt;
        if (form != kLongForm && ToAnsi(wide + nameAt, length - nameAt, longName) <= 0)
            longName.clear();  // the code page cannot hold it either
    }
    if (form == kNoConversion) {  // as the ANSI calls report it
        path = ModulePath(1024);
        form = kLongForm;
    }

    KitLocation kit;
    kit.baseName = FileNameOfPath(longName.empty() ? path : longName, kWithoutExtension);
    kit.longFolder = FolderOfPath(path);
    AddTrailingBackslash(kit.longFolder);
    if (form == kLongForm) MakeShortPath(path);
    kit.shortFolder = FolderOfPath(path);
    AddTrailingBackslash(kit.shortFolder);
    kit.ansiName = form != kNoAnsiForm;
    return kit;
}

std::string TemporaryFolder() {
    std::string folder;
    char16_t wide[kMaxWidePath];
    const unsigned length = ThePlatform().getTempPathWide(wide, kMaxWidePath);
    if (length && length < kMaxWidePath) {
        wide[length] = u'\0';
        const AnsiForm form = AnsiFormOf(wide, length, folder);
        if (form == kNoAnsiForm) folder.clear();
        if (form != kNoConversion) return folder;
    }
    char buffer[kMaxPath + 1];
    const unsigned ansiLength = ThePlatform().getTempPath(buffer, sizeof(buffer));
    if (ansiLength < sizeof(buffer)) folder.assign(buffer, ansiLength);
    return folder;
}

void AddTrailingBackslash(std::string& path) {
    if (!path.empty() && path.back() != '\\') path += '\\';
}

void MakeShortPath(std::string& path) {
    char buffer[kMaxPath];
    unsigned length = ThePlatform().getShortPathName(path.c_str(), buffer, kMaxPath);
    // On failure (no short names on the volume, path too long) the long path still works.
    if (length == 0 || length >= kMaxPath) return;
    path.assign(buffer, length);
}

int GetDriveFreeBytes64(const char* path, std::uint64_t& freeBytes) {
    freeBytes = 0;
    char letter = path ? path[0] : '\0';
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return 0;
    const char root[] = {letter, ':', '\\', '\0'};
    std::uint64_t bytes = 0;
    if (!ThePlatform().getDiskFreeBytes(root, &bytes)) return 0;
    freeBytes = bytes;
    return 1;
}

int GetDriveFreeBytes(const char* path, std::uint32_t& freeBytes) {
    std::uint64_t bytes = 0;
    int ok = GetDriveFreeBytes64(path, bytes);
    freeBytes = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(bytes);
    return ok;
}

std::string SubstitutedPath(std::string path) {
    // A drive may stand for a folder on another such drive: a few steps end any chain, and a
    // loop of them.
    for (int step = 0; step < 8 && path.size() >= 2 && path[1] == ':'; ++step) {
        const char drive[] = {path[0], ':', '\0'};
        char target[1024];
        // "\??\C:\Kits" or "\??\UNC\server\share\Kits"; a disk's or a network drive's target
        // is a device ("\Device\..."), and its path stays.
        unsigned length = ThePlatform().queryDosDevice(drive, target, sizeof(target));
        if (length < 6 || std::memcmp(target, "\\??\\", 4) != 0) break;
        char* folder = target + 4;
        if (std::memcmp(folder, "UNC\\", 4) == 0) {
            folder += 2;  // "UNC\server" becomes "\\server"
            *folder = '\\';
        } else if (folder[1] != ':') {
            break;
        }
        length -= unsigned(folder - target);
        if (folder[length - 1] == '\\') --length;
        path.replace(0, 2, folder, length);
    }
    return path;
}

std::string UniversalPath(const std::string& path) {
    const std::string local = SubstitutedPath(path);
    char buffer[1024];
    const unsigned length = ThePlatform().getUniversalName(local.c_str(), buffer, sizeof(buffer));
    return length ? std::string(buffer, length) : local;
}
