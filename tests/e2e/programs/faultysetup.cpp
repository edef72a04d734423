// SETUP.EXE built from its own sources with one answer of the platform seam that the
// environment changes, for what no Windows does on demand: with LAUNCH_E2E_FAULT=allocation
// every allocation of the program's own objects (NewOrNull) is refused, so an end-to-end test
// sees what a whole run does then, down to its /Q exit code. A test program: never shipped.
#include <cstdlib>
#include <cstring>

#include "host/platform.h"

namespace {

int RefuseEveryAllocation() { return 1; }

// Before WinMain: the table is the function-local static of ThePlatform, made on first use.
const bool g_faultChosen = [] {
    const char* fault = std::getenv("LAUNCH_E2E_FAULT");
    if (fault && std::strcmp(fault, "allocation") == 0)
        ThePlatform().allocationFails = RefuseEveryAllocation;
    return true;
}();

}  // namespace
