// Native sources of the Program Files folder: there is no shell and no COM, so resolution
// falls through to the "ProgramFiles" environment variable and the default; tests set the
// shell answers they need.
#include <cstdlib>

#include "launch/programfilesfolder.h"

namespace {
int NoCom() { return 0; }
void NoComUninitialize() {}
int NoShell(std::string&) { return 0; }
const char* RealGetenv(const char* name) { return std::getenv(name); }
}  // namespace

ProgramFilesSources PlatformProgramFilesSources() {
    ProgramFilesSources sources;
    sources.comInitialize = NoCom;
    sources.comUninitialize = NoComUninitialize;
    sources.shellSpecialFolder = NoShell;
    sources.shFolderPath = NoShell;
    sources.getEnvironment = RealGetenv;
    return sources;
}
