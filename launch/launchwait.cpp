// The expansion of the command line, through the platform seam so that its limits are tested
// natively.
#include "launch/launchwait.h"

#include <vector>

#include "host/platform.h"

int ExpandCommandLine(const char* command, std::string& out, unsigned& needed) {
    out.clear();
    char buffer[kCommandBufferSize];
    needed = ThePlatform().expandEnvironment(command, buffer, kCommandBufferSize);
    if (needed == 0) return 0;
    if (needed <= kCommandBufferSize) {
        out = buffer;
        return 1;
    }
    if (needed > kCommandLineLimit) return 0;
    // The ANSI call may ask for one byte more than the text takes, hence the byte of slack.
    // Should the environment grow between the two calls, the second answer is too big for the
    // room and the command is refused, not cut.
    std::vector<char> room(needed + 1);
    unsigned second = ThePlatform().expandEnvironment(command, room.data(), needed + 1);
    if (second == 0 || second > needed + 1) {
        needed = second;
        return 0;
    }
    out = room.data();
    return 1;
}
