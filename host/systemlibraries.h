// The system libraries that the program binds at run time rather than importing them: each is
// loaded by its full path in the system folder (DllLoader) when it is first needed, USER32 by
// the agent thread. KERNEL32 and the C runtime are the only imports of the executable.
#ifndef HOST_SYSTEMLIBRARIES_H
#define HOST_SYSTEMLIBRARIES_H

enum SystemLibrary {
    kUser32,
    kShell32,
    kOle32,
    kAdvapi32,
    kShFolder,
    kMsi,      // Windows Installer, for \MSI: check entries
    kVersion,  // version resources, for check entries with a minimum file version
    kMpr,      // network names, for the restart with administrator rights by UNC path
    kSystemLibraryCount
};

// The file name that is loaded and reported: "USER32.DLL", "Shell32.dll", ...
const char* SystemLibraryName(SystemLibrary library);

// 1 when the library and every function the program takes from it are bound. The first call
// binds it (through the platform seam) and every later call answers the same; a failure is
// reported on the thread that met it. Threads: each library's state is its own, so two threads
// may ask for different libraries at the same time; a library's first call must happen before
// any other thread's call for it (the agent start orders the agent thread's binding of USER32
// before the main thread goes on).
int BindSystemLibrary(SystemLibrary library);

// Where a library that cannot be bound is reported, once per library: failures that happened
// before are reported at once, later ones as they happen. Null stops the reports. Set while
// no other thread binds: before the agent thread exists.
void SetSystemLibraryReporter(void (*report)(const char* libraryName));

// Tests only: every library unbound and untried again, no reporter.
void ResetSystemLibrariesForTesting();

#endif
