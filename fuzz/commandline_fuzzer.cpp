// Fuzz target for the command-line switch parser: ParseDebugSwitch must agree with a plain
// character-by-character reading of the rule (a token that starts with "/d" or "/D" turns
// debugging on; tokens are separated by space, tab and line feed; quotes mean nothing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzcheck.h"
#include "launch/commandline.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int ReferenceDebugSwitch(const std::string& line) {
    bool tokenStart = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (IsSeparator(line[i])) {
            tokenStart = true;
            continue;
        }
        if (tokenStart && line[i] == '/' && i + 1 < line.size() &&
            (line[i + 1] == 'd' || line[i + 1] == 'D'))
            return 1;
        tokenStart = false;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const int debug = ParseDebugSwitch(line);
    FUZZ_CHECK(debug == 0 || debug == 1);
    if (debug != ReferenceDebugSwitch(line)) {
        std::fprintf(stderr, "command line \"%s\": parser %d\n", Visible(line).c_str(), debug);
        FUZZ_CHECK(debug == ReferenceDebugSwitch(line));
    }
    // Separators around the line never change the answer, and a switch added as a token of
    // its own always turns debugging on.
    FUZZ_CHECK(ParseDebugSwitch(" \t" + line + "\n ") == debug);
    FUZZ_CHECK(ParseDebugSwitch(line + " /d") == 1);
    // A token glued to the front of the line hides a switch at its very start.
    if (!line.empty() && !IsSeparator(line[0]))
        FUZZ_CHECK(ParseDebugSwitch("x" + line) == ReferenceDebugSwitch("x" + line));
    return 0;
}
