// The expansion of the command line, through the platform seam so that its limits are tested
// natively.
#include "launch/launchwait.h"

#include "host/environment.h"

int ExpandCommandLine(const char* command, std::string& out, unsigned& needed) {
    if (ExpandEnvironmentText(command, kCommandBufferSize, out, needed)) return 1;
    if (needed == 0 || needed > kCommandLineLimit) return 0;
    // The ANSI call may ask for one byte more than the text takes, hence the byte of slack.
    // Should the environment grow between the two calls, the second answer is too big for the
    // room and the command is refused, not cut.
    return ExpandEnvironmentText(command, needed + 1, out, needed);
}
