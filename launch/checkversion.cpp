// Version reading and comparison for the check entries that ask for a minimum version.
#include "launch/checkversion.h"

#include "launch/runlogtext.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at text[i] into value, moving i past them; false as soon as the number
// passes the part limit, with i at the digit that made it pass.
bool ReadVersionPart(const std::string& text, std::size_t& i, std::uint32_t& value) {
    value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        value = value * 10 + std::uint32_t(text[i] - '0');
        if (value > kVersionPartLimit) return false;
        ++i;
    }
    return true;
}

// The same for a version found on the machine: a larger part counts as the limit, all its
// digits read.
void ReadFoundVersionPart(const std::string& text, std::size_t& i, std::uint32_t& value) {
    if (ReadVersionPart(text, i, value)) return;
    value = kVersionPartLimit;
    while (i < text.size() && IsDigit(text[i])) ++i;
}

}  // namespace

std::string ParseMinimumVersion(const std::string& text, CheckVersion& version, std::size_t& at) {
    version = CheckVersion();
    at = 0;
    if (text.empty()) return kLogReasonNoVersion;
    unsigned part = 0;
    std::size_t i = 0;
    for (;;) {
        if (part == 4) {
            at = i;
            return kLogReasonVersionParts;
        }
        const std::size_t start = i;
        std::uint32_t value;
        if (!ReadVersionPart(text, i, value)) {
            at = start;
            return kLogReasonVersionPart + text.substr(start, text.find('.', start) - start) +
                   kLogReasonVersionPartAbove;
        }
        if (i == start) {
            at = i;
            return kLogReasonVersionForm;
        }
        version.parts[part++] = value;
        if (i == text.size()) return "";
        if (text[i] != '.') {
            at = i;
            return kLogReasonVersionForm;
        }
        ++i;
    }
}

int ReadFoundVersion(const std::string& text, CheckVersion& version) {
    version = CheckVersion();
    std::size_t i = 0;
    for (unsigned part = 0; part < 4; ++part) {
        if (i >= text.size() || !IsDigit(text[i])) return part > 0 ? 1 : 0;
        ReadFoundVersionPart(text, i, version.parts[part]);
        // A dot continues the version only when a digit follows it ("2.0." reads as 2.0).
        if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1]))
            ++i;
        else
            return 1;
    }
    return 1;
}

int CompareVersions(const CheckVersion& a, const CheckVersion& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.parts[i] < b.parts[i]) return -1;
        if (a.parts[i] > b.parts[i]) return 1;
    }
    return 0;
}

bool NumberAtLeast(std::uint64_t number, const CheckVersion& minimum) {
    if (number != minimum.parts[0]) return number > minimum.parts[0];
    return minimum.parts[1] == 0 && minimum.parts[2] == 0 && minimum.parts[3] == 0;
}
