// Fuzz target for the command-line switch parser: ParseDebugSwitch and ParseCommandSwitches
// must agree with a plain character-by-character reading of the rules (a token that starts
// with "/d" or "/D" turns debugging on, one that starts with "/q" or "/Q" makes the run
// unattended, the token "/ELEVATED" in any letter case marks a restarted run; tokens are
// separated by space, tab and line feed; quotes mean nothing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzcheck.h"
#include "launch/commandline.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// 1 when a token begins with '/' and the letter (given in capitals), in either case.
int ReferenceSwitch(const std::string& line, char letter) {
    bool tokenStart = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (IsSeparator(line[i])) {
            tokenStart = true;
            continue;
        }
        if (tokenStart && line[i] == '/' && i + 1 < line.size() &&
            (line[i + 1] == letter || line[i + 1] == letter + ('a' - 'A')))
            return 1;
        tokenStart = false;
    }
    return 0;
}

int ReferenceDebugSwitch(const std::string& line) { return ReferenceSwitch(line, 'D'); }

// 1 when a whole token is "/ELEVATED" in any letter case.
int ReferenceMarker(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        std::size_t end = i;
        while (end < line.size() && !IsSeparator(line[end])) ++end;
        std::string token = line.substr(i, end - i);
        for (char& c : token)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (token == "/ELEVATED") return 1;
        i = end;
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
    const CommandSwitches switches = ParseCommandSwitches(line);
    FUZZ_CHECK(switches.debug == debug);
    FUZZ_CHECK(switches.quiet == ReferenceSwitch(line, 'Q'));
    FUZZ_CHECK(switches.restarted == ReferenceMarker(line));
    return 0;
}
