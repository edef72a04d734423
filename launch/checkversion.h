// Versions as check entries compare them: up to four parts, as Windows writes a file's or a
// product's version (1.2.3.4). A kit's minimum (";>=V") is read strictly, so a typing error is
// reported rather than compared; a version found on the machine (an MSI product's
// VersionString, a registry string) is read leniently, as the leading dotted numbers of its
// text.
#ifndef LAUNCH_CHECKVERSION_H
#define LAUNCH_CHECKVERSION_H

#include <cstdint>
#include <string>

struct CheckVersion {
    std::uint32_t parts[4] = {0, 0, 0, 0};  // missing parts are 0
};

// The largest part a minimum may give: a version resource holds 16-bit parts.
const std::uint32_t kVersionPartLimit = 65535;

// A kit's minimum: one to four decimal parts of 0 to 65535, separated by dots, nothing else.
// Empty on success; otherwise why it is no version, with `at` the byte where the fault lies.
std::string ParseMinimumVersion(const std::string& text, CheckVersion& version, std::size_t& at);

// A version found on the machine: the dotted decimal parts at the start of the text (at most
// four), ending at the first other character. A part above 65535 counts as 65535 (a build
// number such as 20240101 in 3.1.20240101), and reading goes on after it. 0 when the text does
// not begin with a digit.
int ReadFoundVersion(const std::string& text, CheckVersion& version);

// -1, 0 or 1 as a is below, equal to or above b, part by part.
int CompareVersions(const CheckVersion& a, const CheckVersion& b);

// A number (a registry DWORD or QWORD) against a minimum: the number stands for the version's
// first part, so 5 is at least 5 and 4.9 but not 5.1.
bool NumberAtLeast(std::uint64_t number, const CheckVersion& minimum);

#endif
