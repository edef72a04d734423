// Fuzz target for the check list parser (the CheckPath and FreeSpace values): ParseCheckList
// must build exactly the checks a separate reading of the syntax expects (the old path and
// drive entries and the detection kinds: \MSI:, \REG:, \REG64: and path;>=V, with whether
// each is malformed as written), in order, never
// store a null check, skip just the entries whose allocation is refused, and keep the list's
// room in steps of 64. The first input byte chooses which allocations fail.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzzcheck.h"
#include "host/platform.h"
#include "launch/detectionchecks.h"
#include "launch/distcheckpathwrapper.h"

namespace {

struct Expected {
    int kind;
    std::string text;
    int number;
    bool malformed;  // as written (a detection target is read only once expanded)
};

// atoi with the Windows C runtime's clamping: strtol, then brought into the int range.
int ReferenceNumber(const std::string& digits) {
    errno = 0;
    long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

bool StartsWithNoCase(const std::string& entry, const std::string& prefix) {
    if (entry.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = entry[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool StartsWithDrivePrefix(const std::string& entry) { return StartsWithNoCase(entry, "\\drive_"); }

// One to four dot-separated runs of digits, each at most 65535.
bool IsMinimumVersion(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() > 4) return false;
    for (const std::string& part : parts) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        unsigned long value = 0;
        for (char c : part) {
            value = value * 10 + unsigned(c - '0');
            if (value > 65535) return false;
        }
    }
    return true;
}

// The entries between separators (commas and line feeds), empty ones left out.
std::vector<std::string> Entries(const std::string& value) {
    std::vector<std::string> entries;
    std::string current;
    for (char c : value) {
        if (c == ',' || c == '\n') {
            if (!current.empty()) entries.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) entries.push_back(current);
    return entries;
}

std::vector<Expected> ReferenceChecks(const std::string& value) {
    std::vector<Expected> checks;
    for (std::string entry : Entries(value)) {
        std::size_t first = entry.find_first_not_of(' ');
        entry = first == std::string::npos
                    ? std::string()
                    : entry.substr(first, entry.find_last_not_of(' ') - first + 1);
        const std::string whole = entry;
        int number = -1;
        std::string numberPart;
        std::size_t semicolon = entry.find(';');
        if (semicolon != std::string::npos) {
            numberPart = entry.substr(semicolon + 1);
            if (!numberPart.empty()) number = ReferenceNumber(numberPart);
            entry.resize(semicolon);
        }
        if (entry.empty()) continue;
        const bool versioned = numberPart.compare(0, 2, ">=") == 0;
        const bool versionOk = versioned && IsMinimumVersion(numberPart.substr(2));
        const std::string shown = numberPart.empty() ? entry : whole;
        int detection = -1;
        std::size_t prefixLength = 0;
        if (StartsWithNoCase(entry, "\\msi:")) detection = DistCheck::kMsiProductKind, prefixLength = 5;
        if (StartsWithNoCase(entry, "\\reg:")) detection = DistCheck::kRegistryKind, prefixLength = 5;
        if (StartsWithNoCase(entry, "\\reg64:")) detection = DistCheck::kRegistry64Kind, prefixLength = 7;
        if (StartsWithDrivePrefix(entry)) {
            if (entry.size() == 7) continue;
            checks.push_back({DistCheck::kDiskSpaceKind, entry.substr(7), number, false});
        } else if (detection >= 0) {
            const bool malformed = (!numberPart.empty() && !versionOk) || entry.size() == prefixLength;
            checks.push_back({detection, shown, -1, malformed});
        } else if (versioned) {
            checks.push_back({DistCheck::kFileVersionKind, whole, -1, !versionOk});
        } else {
            checks.push_back({DistCheck::kPathKind, entry, number, false});
        }
    }
    return checks;
}

// Allocation failures driven by a bit pattern: call n fails when bit n % 8 is set.
unsigned g_failurePattern = 0;
unsigned g_allocationCalls = 0;
int PatternedAllocationFailure() { return (g_failurePattern >> (g_allocationCalls++ % 8)) & 1; }

void CheckParse(const std::string& value, unsigned pattern) {
    g_failurePattern = pattern;
    g_allocationCalls = 0;
    // Parsing only hands the folders to the path checks, which are never tested here.
    static ProgramFilesCache programFiles = GivenProgramFilesFolder("C:\\Program Files");
    static CheckFolders folders = {{"C:\\KITS\\", "C:\\KITS\\"}, &programFiles};
    static CheckList list;  // reused, so every parse also starts by clearing the last one
    const int result = ParseCheckList(value, list, folders);

    const std::vector<Expected> all = ReferenceChecks(value);
    FUZZ_CHECK(g_allocationCalls == all.size());  // one allocation per check, none for skips
    std::vector<Expected> expected;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!((pattern >> (i % 8)) & 1)) expected.push_back(all[i]);

    FUZZ_CHECK(result == (list.Count() > 0 ? 1 : 0));
    FUZZ_CHECK(list.Count() <= Entries(value).size());
    if (list.Count() != expected.size()) {
        std::fprintf(stderr, "value \"%s\": %u checks, expected %zu\n", Visible(value).c_str(),
                     list.Count(), expected.size());
        FUZZ_CHECK(list.Count() == expected.size());
    }
    for (unsigned i = 0; i < list.Count(); ++i) {
        DistCheck* check = &list.At(i);
        FUZZ_CHECK(check != nullptr);
        const std::string& text = check->Text();
        FUZZ_CHECK(!text.empty());
        FUZZ_CHECK(text.find_first_of(",\n") == std::string::npos);
        switch (check->KindOf()) {
        case DistCheck::kPathKind:
            FUZZ_CHECK(dynamic_cast<PathCheck*>(check) != nullptr);
            FUZZ_CHECK(text[0] != ' ');  // leading blanks go; a path never keeps one
            FUZZ_CHECK(text.find(';') == std::string::npos);
            break;
        case DistCheck::kDiskSpaceKind:
            FUZZ_CHECK(dynamic_cast<DiskSpaceCheck*>(check) != nullptr);
            FUZZ_CHECK(text.find(';') == std::string::npos);
            break;
        case DistCheck::kMsiProductKind:
            FUZZ_CHECK(dynamic_cast<MsiProductCheck*>(check) != nullptr);
            break;
        case DistCheck::kRegistryKind:
        case DistCheck::kRegistry64Kind:
            FUZZ_CHECK(dynamic_cast<RegistryCheck*>(check) != nullptr);
            break;
        default:
            FUZZ_CHECK(check->KindOf() == DistCheck::kFileVersionKind);
            FUZZ_CHECK(dynamic_cast<FileVersionCheck*>(check) != nullptr);
        }
        // Malformed as written: never found, with its reason, before anything is asked.
        if (i < expected.size() && expected[i].malformed) {
            FUZZ_CHECK(check->Fault() != nullptr);
            FUZZ_CHECK(check->Test() == 0);
        }
        if (i < expected.size() && !expected[i].malformed) FUZZ_CHECK(check->Fault() == nullptr);
        if (check->KindOf() != expected[i].kind || text != expected[i].text ||
            check->Number() != expected[i].number) {
            std::fprintf(stderr, "value \"%s\", check %u: kind %d \"%s\" %d, expected %d \"%s\" %d\n",
                         Visible(value).c_str(), i, check->KindOf(), Visible(text).c_str(),
                         check->Number(), expected[i].kind, Visible(expected[i].text).c_str(),
                         expected[i].number);
            FUZZ_CHECK(false);
        }
    }
    // Room grows by 64 and a parse that fits in 64 entries starts again from 64.
    const unsigned needed = list.Count() <= 64 ? 64 : (list.Count() + 63) / 64 * 64;
    FUZZ_CHECK(list.Room() == needed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    ResetPlatform();
    ThePlatform().allocationFails = PatternedAllocationFailure;
    const unsigned pattern = data[0];
    const std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckParse(value, pattern);
    // The same value again, and with every allocation granted, on the list just filled.
    CheckParse(value, 0);
    CheckParse(value + value + value, 0);
    CheckParse(std::string(), pattern);
    ResetPlatform();
    return 0;
}
