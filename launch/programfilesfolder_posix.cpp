// Native sources of the Program Files folder: there is no shell and no COM, so resolution
// falls through to the "ProgramFiles" environment variable and the default; tests set the
// shell answers they need.
#include "launch/programfilesfolder.h"

namespace {
int NoCom() { return 0; }
void NoComUninitialize() {}
int NoShell(std::string&) { return 0; }
}  // namespace

ProgramFilesSources PlatformProgramFilesSources() {
    return {NoCom, NoComUninitialize, NoShell, NoShell, ProcessVariable};
}
