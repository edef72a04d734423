// Module path and drive functions. The module path is read through the platform seam so that
// the path rules (folder, base name, extension) are tested natively on made-up paths.
#include "host/driveutils.h"

#include "host/platform.h"

namespace {
const unsigned kMaxPath = 260;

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
