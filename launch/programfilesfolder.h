// The Program Files folder, found once and kept by the cache its caller owns: SETUP.EXE keeps
// one for its run, found through the system; kitcheck one that holds the folder it was given.
// The order of the methods, the cache, the environment fallback, the default and the
// one-backslash trim are portable logic here; the two shell methods and COM are answered
// through ProgramFilesSources, filled from the system in programfilesfolder_win32.cpp and with
// "no shell" natively.
#ifndef LAUNCH_PROGRAMFILESFOLDER_H
#define LAUNCH_PROGRAMFILESFOLDER_H

#include <string>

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

// The build's own sources (the system's on Windows; no shell natively), with the process's
// own environment (ProcessVariable) on both.
ProgramFilesSources PlatformProgramFilesSources();

// getenv: the source of the folder's environment fallback on every build.
const char* ProcessVariable(const char* name);

// The whole lookup without the cache: COM up, the shell, shfolder, "ProgramFiles",
// the default "C:\Program Files", one trailing backslash removed, COM down.
std::string ResolveProgramFilesFolder(const ProgramFilesSources& sources);

// One run's Program Files folder.
struct ProgramFilesCache {
    const ProgramFilesSources* sources = nullptr;  // where it is found (set unless resolved);
                                                   // must outlive the cache
    int resolved = 0;                              // set once the folder is known
    std::string folder;                            // what every request receives after that
};

// A cache that holds the given folder (less one trailing backslash, as any answer) and never
// asks a source.
ProgramFilesCache GivenProgramFilesFolder(const std::string& folder);

// The Program Files folder without one trailing backslash. The first request resolves it
// through the cache's sources; every later one copies the kept text without asking again.
void GetProgramFilesFolder(ProgramFilesCache& cache, std::string& out);

#endif
