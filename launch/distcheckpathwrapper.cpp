// Parsing of a check list value. Entries are cut at commas and line feeds, stripped of spaces
// (tabs stay: kits have relied on that), and split at their first semicolon into text and
// number. An entry whose check cannot be allocated is left out, so the loops never meet a gap.
#include "launch/distcheckpathwrapper.h"

#include <climits>
#include <cstdint>

#include "host/platform.h"
#include "host/text.h"

namespace {

const char kDrivePrefix[] = "\\DRIVE_";
const std::size_t kDrivePrefixLength = sizeof(kDrivePrefix) - 1;

bool IsAtoiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a number the way atoi does (blanks, a sign, digits up to the first non-digit; 0 when
// there are none), clamping on overflow to INT_MAX or INT_MIN as the Windows C runtime does.
int ReadNumber(const char* text) {
    while (IsAtoiSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    const std::int64_t limit = negative ? -std::int64_t(INT_MIN) : INT_MAX;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    return int(negative ? -value : value);
}

bool HasDrivePrefix(const std::string& entry) {
    if (entry.size() < kDrivePrefixLength) return false;
    std::string head = entry.substr(0, kDrivePrefixLength);
    UpperAscii(head);
    return head == kDrivePrefix;
}

}  // namespace

std::unique_ptr<DistCheck> CheckOfEntry(std::string entry, CheckFolders& folders) {
    StripBoth(entry, ' ');
    int number = -1;
    std::size_t semicolon = entry.find(';');
    if (semicolon != std::string::npos) {
        if (semicolon + 1 < entry.size()) number = ReadNumber(entry.c_str() + semicolon + 1);
        entry.erase(semicolon);  // blanks before the semicolon stay part of the text
    }
    if (entry.empty()) return nullptr;
    if (HasDrivePrefix(entry)) {
        entry.erase(0, kDrivePrefixLength);
        if (entry.empty()) return nullptr;
        return std::unique_ptr<DistCheck>(NewOrNull<DiskSpaceCheck>(entry, number));
    }
    return std::unique_ptr<DistCheck>(NewOrNull<PathCheck>(entry, number, folders));
}

CheckList::CheckList() { checks_.reserve(kRoomStep); }

int CheckList::Append(std::unique_ptr<DistCheck> check) {
    if (!check) return 0;
    if (checks_.size() == checks_.capacity()) checks_.reserve(checks_.capacity() + kRoomStep);
    checks_.push_back(std::move(check));
    return 1;
}

void CheckList::Clear() {
    checks_.clear();
    if (checks_.capacity() > kRoomStep) {
        std::vector<std::unique_ptr<DistCheck>> fresh;
        fresh.reserve(kRoomStep);
        checks_.swap(fresh);
    }
}

int ParseCheckList(const std::string& value, CheckList& list, CheckFolders& folders) {
    list.Clear();
    std::size_t at = 0, begin = 0, end = 0;
    while (NextCheckEntry(value, at, begin, end))
        list.Append(CheckOfEntry(value.substr(begin, end - begin), folders));
    return list.Count() > 0 ? 1 : 0;
}
