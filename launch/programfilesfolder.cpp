// Resolution and cache of the Program Files folder. A cache is written once, on the first
// request, and read on the same thread afterwards, so it is not locked.
#include "launch/programfilesfolder.h"

#include <cstdlib>

namespace {

const char kDefaultFolder[] = "C:\\Program Files";

void TrimOneBackslash(std::string& folder) {
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
}

}  // namespace

const char* ProcessVariable(const char* name) { return std::getenv(name); }

std::string ResolveProgramFilesFolder(const ProgramFilesSources& sources) {
    int comReady = sources.comInitialize();
    std::string folder;
    if (!sources.shellSpecialFolder(folder) && !sources.shFolderPath(folder)) {
        const char* value = sources.getEnvironment("ProgramFiles");
        folder = value ? value : kDefaultFolder;  // a set but empty value stays empty
    }
    TrimOneBackslash(folder);
    if (comReady) sources.comUninitialize();
    return folder;
}

ProgramFilesCache GivenProgramFilesFolder(const std::string& folder) {
    ProgramFilesCache cache;
    cache.resolved = 1;
    cache.folder = folder;
    TrimOneBackslash(cache.folder);
    return cache;
}

void GetProgramFilesFolder(ProgramFilesCache& cache, std::string& out) {
    if (!cache.resolved) {
        cache.folder = ResolveProgramFilesFolder(*cache.sources);
        cache.resolved = 1;
    }
    out = cache.folder;
}
