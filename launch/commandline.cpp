// Tokens are runs of characters other than space, tab and line feed; quotes mean nothing.
#include "launch/commandline.h"

#include "host/text.h"

const char kElevatedMarker[] = "/ELEVATED";

CommandSwitches ParseCommandSwitches(const std::string& commandLine) {
    CommandSwitches switches;
    if (commandLine.empty()) return switches;
    std::string text = commandLine;
    StripBoth(text, ' ');
    const char* separators = " \t\n";
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        std::size_t end = text.find_first_of(separators, start);
        std::string token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The token is never empty, because it starts at a character that is not a separator, so
        // its first byte can be read.
        if (token[0] == '/') {
            UpperAscii(token);
            // The token is upper-cased first, so "/d" and "/debug" both count. Each test looks
            // only at the start, so "/dq" sets debug but not quiet.
            if (StartsWith(token, "/D")) switches.debug = 1;
            if (StartsWith(token, "/Q")) switches.quiet = 1;
            // The marker must be the whole token: "/elevated" counts once upper-cased, but
            // "/ELEVATEDX" does not.
            if (token == kElevatedMarker) switches.restarted = 1;
        }
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return switches;
}

int ParseDebugSwitch(const std::string& commandLine) {
    return ParseCommandSwitches(commandLine).debug;
}
