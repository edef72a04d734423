// The detection checks' tests, through the platform seam.
#include "launch/detectionchecks.h"

#include <cstdint>
#include <cstdio>

#include "host/filestatus.h"
#include "host/platform.h"

namespace {

const unsigned long kRegString = 1;        // REG_SZ
const unsigned long kRegExpandString = 2;  // REG_EXPAND_SZ
const unsigned long kRegDword = 4;         // REG_DWORD (little-endian)
const unsigned long kRegQword = 11;        // REG_QWORD

// Builds the value from the first count bytes, with the last byte most significant. For example,
// bytes 01 02 00 00 with count 4 give 0x0201, which is 513. Callers check the size before calling.
std::uint64_t LittleEndian(const std::string& bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = value << 8 | std::uint8_t(bytes[i]);
    return value;
}

}  // namespace

bool RegistryDataAtLeast(const RegistryData& data, const CheckVersion& minimum,
                         std::string* below) {
    if (data.type == kRegString || data.type == kRegExpandString) {
        CheckVersion found;
        // The text stops at the first NUL, if any, so a stored terminator is not part of the
        // version that is compared and quoted.
        const std::string text = data.bytes.substr(0, data.bytes.find('\0'));
        // A string that does not start with a digit is no version. It is not found and records
        // nothing in below.
        if (!ReadFoundVersion(text, found)) return false;
        if (CompareVersions(found, minimum) >= 0) return true;
        if (below) *below = text;
        return false;
    }
    std::uint64_t number;
    // A DWORD or QWORD shorter than its width, or any other type, is never at least the minimum.
    if (data.type == kRegDword && data.bytes.size() >= 4)
        number = LittleEndian(data.bytes, 4);
    else if (data.type == kRegQword && data.bytes.size() >= 8)
        number = LittleEndian(data.bytes, 8);
    else
        return false;
    if (NumberAtLeast(number, minimum)) return true;
    if (below) {
        // Below a minimum, whose first part is at most 65535: so is the number.
        char digits[8];
        std::snprintf(digits, sizeof(digits), "%u", unsigned(number));
        *below = digits;
    }
    return false;
}

// The number is always -1. fault_ starts as the parse fault, so Fault() reports it even before a
// test. For "\REG:HKLM\A\V;>=2.1", the minimum points past ";>=" at "2.1".
DetectionCheck::DetectionCheck(const CheckEntrySyntax& syntax, CheckFolders& folders)
    : DistCheck(syntax.text, -1, int(syntax.kind)),
      syntax_(syntax),
      fault_(syntax.fault),
      folders_(folders) {
    // With a minimum, the entry as written ends in ";>=V" after its first ';'.
    if (syntax_.hasMinimum) shortfall_.minimum = syntax_.text.c_str() + syntax_.text.find(';') + 3;
}

// A parse fault is permanent. Otherwise each test clears the fault and the shortfall, so both
// describe only the latest test. A failed or empty expansion is not found and gets no reason.
int DetectionCheck::Test() {
    if (!syntax_.fault.empty()) return 0;
    fault_.clear();
    shortfall_.found.clear();
    std::string target;
    if (!ExpandCheckPath(syntax_.target, folders_, target)) return 0;
    if (target.empty()) return 0;
    std::size_t at = 0;
    fault_ = ExpandedTargetFault(syntax_, target, at);
    return fault_.empty() ? Find(target) : 0;
}

bool DetectionCheck::MeetsMinimum(const CheckVersion& found) const {
    return !syntax_.hasMinimum || CompareVersions(found, syntax_.minimum) >= 0;
}

int MsiProductCheck::Find(std::string& target) {
    std::size_t at = 0;
    ParseProductCode(target, at);  // read by the test already: puts the code in capitals
    const Platform& platform = ThePlatform();
    if (!platform.msiProductInstalled(target.c_str())) return 0;
    if (!syntax_.hasMinimum) return 1;
    std::string text;
    CheckVersion found;
    // An installed product whose version text cannot be read as a version is not found, and no
    // shortfall is recorded.
    if (!platform.msiProductVersion(target.c_str(), &text) || !ReadFoundVersion(text, found))
        return 0;
    if (MeetsMinimum(found)) return 1;
    shortfall_.found = text;
    return 0;
}

int RegistryCheck::Find(std::string& target) {
    RegistryTarget where;
    std::size_t at = 0;
    ParseRegistryTarget(target, where, at);  // read by the test already
    // "\REG64:" entries query the 64-bit view and "\REG:" entries the 32-bit view.
    const int view = kind_ == kRegistry64Kind ? kRegistryView64 : kRegistryView32;
    // Only the key's existence is asked. A key with a minimum was already rejected by
    // ExpandedTargetFault.
    if (where.keyOnly)
        return ThePlatform().queryRegistry(where.root, where.key.c_str(), nullptr, view, nullptr);
    RegistryData data;
    if (!ThePlatform().queryRegistry(where.root, where.key.c_str(), where.valueName.c_str(), view,
                                     &data))
        return 0;
    // Without a minimum, any existing value counts. With one, shortfall_.found is set only when
    // the data is a version below it.
    return !syntax_.hasMinimum || RegistryDataAtLeast(data, syntax_.minimum, &shortfall_.found)
               ? 1
               : 0;
}

int FileVersionCheck::Find(std::string& target) {
    // A missing file is not found and records no shortfall.
    if (!PathExists(target)) return 0;
    std::uint16_t parts[4] = {0, 0, 0, 0};
    if (!ThePlatform().fileVersion(target.c_str(), parts)) return 0;
    CheckVersion found;
    for (int i = 0; i < 4; ++i) found.parts[i] = parts[i];
    if (MeetsMinimum(found)) return 1;
    // Four parts of up to five digits and three dots need 23 bytes, plus the NUL.
    char text[24];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", unsigned(parts[0]), unsigned(parts[1]),
                  unsigned(parts[2]), unsigned(parts[3]));
    shortfall_.found = text;
    return 0;
}
