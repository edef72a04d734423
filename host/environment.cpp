#include "host/environment.h"

#include <cstring>

#include "host/platform.h"

int ExpandEnvironmentText(const char* text, unsigned room, std::string& out, unsigned& needed) {
    out.clear();
    std::string buffer(room, '\0');
    needed = ThePlatform().expandEnvironment(text, &buffer[0], room);
    if (needed == 0 || needed > room) return 0;
    // The count is the system's own; trust only a NUL found inside the buffer.
    const void* end = std::memchr(buffer.data(), '\0', room);
    if (!end) return 0;
    out.assign(buffer.data(), static_cast<const char*>(end) - buffer.data());
    return 1;
}
