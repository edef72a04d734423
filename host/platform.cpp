// The process-wide table of the platform seam, filled with the build's own answers.
#include "host/platform.h"

Platform& ThePlatform() {
    // A function-local static: the translator is built during static initialisation and
    // already asks the platform for the module path and the locale.
    static Platform platform = BuildPlatform();
    return platform;
}

void ResetPlatform() { ThePlatform() = BuildPlatform(); }
