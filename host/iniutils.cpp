// INI reads go through GetPrivateProfileStringA with a 1024-byte buffer (kIniValueBufferSize),
// so a value holds at most 1023 characters; an empty value is treated exactly like a missing one.
#include "host/iniutils.h"

#include <cstring>

#include "host/platform.h"
#include "host/text.h"

unsigned ReadIniString(const char* section, const char* key, const char* defaultText,
                       const char* iniPath, std::string& result) {
    char buffer[kIniValueBufferSize];
    buffer[0] = '\0';
    result = defaultText ? defaultText : "";
    unsigned count =
        ThePlatform().getProfileString(section, key, defaultText, buffer, sizeof(buffer), iniPath);
    if (count == 0) return 0;
    if (count >= sizeof(buffer)) count = sizeof(buffer) - 1;
    buffer[count] = '\0';
    if (!section || !key) {
        // A list of names: each ends with a NUL and the list with one more; join them by
        // line feeds, without a line end after the last name.
        std::size_t length = std::strlen(buffer);
        while (length < count && buffer[length + 1] != '\0') {
            buffer[length] = '\n';
            length = std::strlen(buffer);
        }
    }
    result = buffer;
    return count;
}

int IsIniTrue(const std::string& text) {
    std::string copy = text;
    StripBoth(copy, ' ');
    StripBoth(copy, '\t');
    UpperAscii(copy);
    if (StartsWith(copy, "1") || StartsWith(copy, "Y") || StartsWith(copy, "TRUE") ||
        StartsWith(copy, "ON"))
        return 1;
    return 0;
}
