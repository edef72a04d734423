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

std::string ExpandReferences(const char* text, const char* (*lookup)(const std::string& name)) {
    std::string out;
    for (const char* p = text; *p;) {
        const char* close = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
        if (!close) {
            out += *p++;
            continue;
        }
        const std::string name(p + 1, close);
        const char* value = name.empty() ? nullptr : lookup(name);
        if (value) {
            out += value;
            p = close + 1;
        } else {
            out.append(p, close);  // "%NAME" as written; the '%' after it is read again
            p = close;
        }
    }
    return out;
}
