// Resolution and cache of the Program Files folder. The cache is process-wide,
// written once on the first call and read on the main thread afterwards, so it is not locked.
#include "launch/programfilesfolder.h"

namespace {

struct ProgramFilesCache {
    int resolved = 0;    // set once the folder has been found
    std::string folder;  // what every caller receives after that
};

// Constructed during static initialisation, like the other process-wide texts.
ProgramFilesCache g_cache;

}  // namespace

ProgramFilesSources& TheProgramFilesSources() {
    static ProgramFilesSources sources = PlatformProgramFilesSources();
    return sources;
}

std::string ResolveProgramFilesFolder(const ProgramFilesSources& sources) {
    int comReady = sources.comInitialize();
    std::string folder;
    if (!sources.shellSpecialFolder(folder) && !sources.shFolderPath(folder)) {
        const char* value = sources.getEnvironment("ProgramFiles");
        folder = value ? value : "C:\\Program Files";  // a set but empty value stays empty
    }
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();  // one backslash only
    if (comReady) sources.comUninitialize();
    return folder;
}

void GetProgramFilesFolder(std::string& out) {
    if (!g_cache.resolved) {
        g_cache.folder = ResolveProgramFilesFolder(TheProgramFilesSources());
        g_cache.resolved = 1;
    }
    out = g_cache.folder;
}

void ResetProgramFilesFolderForTesting() {
    g_cache.resolved = 0;
    g_cache.folder.clear();
    TheProgramFilesSources() = PlatformProgramFilesSources();
}
