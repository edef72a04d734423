// Tokens are runs of characters other than space, tab and line feed; quotes mean nothing.
#include "launch/commandline.h"

#include "host/text.h"

int ParseDebugSwitch(const std::string& commandLine) {
    if (commandLine.empty()) return 0;
    std::string text = commandLine;
    StripBoth(text, ' ');
    int debug = 0;
    const char* separators = " \t\n";
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        std::size_t end = text.find_first_of(separators, start);
        std::string token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (token[0] == '/') {
            UpperAscii(token);
            if (StartsWith(token, "/D")) debug = 1;
        }
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return debug;
}
