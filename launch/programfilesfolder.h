// The Program Files folder, found once per process and cached. The order of the
// methods, the cache, the environment fallback, the default and the one-backslash trim are
// portable logic here; the two shell methods and COM are answered through ProgramFilesSources,
// filled from the system in programfilesfolder_win32.cpp and with "no shell" natively.
#ifndef LAUNCH_PROGRAMFILESFOLDER_H
#define LAUNCH_PROGRAMFILESFOLDER_H

#include <string>

// The Program Files folder without one trailing backslash. The first call resolves it; every
// later call copies the cached text without asking the system again.
void GetProgramFilesFolder(std::string& out);

// Where the folder can come from. Each shell method returns 1 with the folder it found (which
// may be empty) or 0 when it gives none.
struct ProgramFilesSources {
    int (*comInitialize)();  // CoInitialize(NULL): 1 when COM must be uninitialised after
    void (*comUninitialize)();
    // SHGetSpecialFolderLocation + SHGetPathFromIDListA of Shell32, CSIDL_PROGRAM_FILES.
    int (*shellSpecialFolder)(std::string& folder);
    // SHGetFolderPathA of shfolder, CSIDL_PROGRAM_FILES, the current path.
    int (*shFolderPath)(std::string& folder);
    // getenv: the value of a variable, or null when it is not set.
    const char* (*getEnvironment)(const char* name);
};

// The process-wide sources. GetProgramFilesFolder calls through it; tests assign its entries.
ProgramFilesSources& TheProgramFilesSources();
// The build's own sources (the system's on Windows; no shell, the real getenv natively).
ProgramFilesSources PlatformProgramFilesSources();

// The whole lookup without the cache: COM up, the shell, shfolder, "ProgramFiles",
// the default "C:\Program Files", one trailing backslash removed, COM down.
std::string ResolveProgramFilesFolder(const ProgramFilesSources& sources);

// Tests only: forgets the cached folder and restores the build's own sources.
void ResetProgramFilesFolderForTesting();

#endif
