// The binding state of the system libraries: tried once each, a failure reported once.
#include "host/systemlibraries.h"

#include "host/platform.h"

namespace {

enum BindState : unsigned char { kNotTried, kBound, kFailed, kFailedReported };

BindState g_state[kSystemLibraryCount];
void (*g_report)(const char*) = nullptr;

// Hands a failure that has not been reported yet to the reporter, when there is one.
void ReportIfNew(SystemLibrary library) {
    if (g_state[library] != kFailed || !g_report) return;
    g_state[library] = kFailedReported;
    g_report(SystemLibraryName(library));
}

}  // namespace

const char* SystemLibraryName(SystemLibrary library) {
    static const char* const kNames[kSystemLibraryCount] = {"USER32.DLL", "Shell32.dll",
                                                            "ole32.dll", "ADVAPI32.DLL",
                                                            "shfolder.dll", "msi.dll",
                                                            "version.dll", "mpr.dll"};
    return kNames[library];
}

int BindSystemLibrary(SystemLibrary library) {
    if (g_state[library] == kNotTried)
        g_state[library] = ThePlatform().bindSystemLibrary(library) ? kBound : kFailed;
    ReportIfNew(library);
    return g_state[library] == kBound ? 1 : 0;
}

void SetSystemLibraryReporter(void (*report)(const char* libraryName)) {
    g_report = report;
    for (int library = 0; library < kSystemLibraryCount; ++library)
        ReportIfNew(SystemLibrary(library));
}

void ResetSystemLibrariesForTesting() {
    for (BindState& state : g_state) state = kNotTried;
    g_report = nullptr;
}
