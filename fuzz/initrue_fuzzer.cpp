// Fuzz target for the INI truth test IsIniTrue: it must agree with its rule read literally
// (spaces, then tabs, off both ends; upper-case; begins with 1, Y, TRUE or ON), ignore extra
// spaces around the value and letter case, and stay true when a value is extended.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzcheck.h"
#include "host/iniutils.h"

namespace {

std::string Trimmed(const std::string& text, char c) {
    std::size_t first = text.find_first_not_of(c);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(c) - first + 1);
}

int ReferenceTrue(const std::string& text) {
    std::string core = Trimmed(Trimmed(text, ' '), '\t');
    for (char& c : core)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return core.compare(0, 1, "1") == 0 || core.compare(0, 1, "Y") == 0 ||
           core.compare(0, 4, "TRUE") == 0 || core.compare(0, 2, "ON") == 0;
}

std::string WithCase(std::string text, bool upper) {
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int truth = IsIniTrue(text);
    FUZZ_CHECK(truth == 0 || truth == 1);
    if (truth != ReferenceTrue(text)) {
        std::fprintf(stderr, "value \"%s\": IsIniTrue %d\n", Visible(text).c_str(), truth);
        FUZZ_CHECK(truth == ReferenceTrue(text));
    }

    // Spaces around the value never matter; tabs matter only inside the spaces, so a value
    // already free of outer spaces may be wrapped in tabs and then spaces.
    FUZZ_CHECK(IsIniTrue("  " + text + " ") == truth);
    const std::string core = Trimmed(text, ' ');
    FUZZ_CHECK(IsIniTrue(" \t\t" + core + "\t ") == IsIniTrue(core));
    FUZZ_CHECK(IsIniTrue(core) == truth);

    // Letter case of the ASCII letters never matters.
    FUZZ_CHECK(IsIniTrue(WithCase(text, true)) == truth);
    FUZZ_CHECK(IsIniTrue(WithCase(text, false)) == truth);

    // Only the beginning counts: a true value that ends in something other than a blank stays
    // true whatever follows it.
    if (truth && !text.empty() && text.back() != ' ' && text.back() != '\t')
        FUZZ_CHECK(IsIniTrue(text + "\t no \t") == 1);
    return 0;
}
