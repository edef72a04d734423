// The check lists of the launch INI values CheckPath and FreeSpace: an owning list of checks
// and the parser that turns a comma-separated value into it.
#ifndef LAUNCH_DISTCHECKPATHWRAPPER_H
#define LAUNCH_DISTCHECKPATHWRAPPER_H

#include <memory>
#include <string>
#include <vector>

#include "launch/distcheckpath.h"

// Owns its checks, in entry order. Room starts at 64 entries and grows by 64 when full.
class CheckList {
public:
    static const unsigned kRoomStep = 64;

    CheckList();
    CheckList(const CheckList&) = delete;
    CheckList& operator=(const CheckList&) = delete;

    // Takes the check over; a null check is refused with 0 and never stored.
    int Append(std::unique_ptr<DistCheck> check);
    unsigned Count() const { return unsigned(checks_.size()); }
    DistCheck& At(unsigned index) { return *checks_[index]; }
    // Deletes every check and gives back room grown beyond 64 entries.
    void Clear();
    unsigned Room() const { return unsigned(checks_.capacity()); }

private:
    std::vector<std::unique_ptr<DistCheck>> checks_;
};

// Clears the list, then appends one check per entry of the value, in order. Entries are
// separated by commas or line feeds; "\DRIVE_" at the start (any case) makes a disk space
// check, "\MSI:", "\REG:" and "\REG64:" detection checks, a path with ";>=V" a file version
// check (launch/checkentry.h); ";N" gives the number (-1 when absent). Path checks expand their tokens with the
// folders given, which must outlive the list. 1 when the list holds a check, else 0.
int ParseCheckList(const std::string& value, CheckList& list, CheckFolders& folders);

// The two steps of ParseCheckList, for a caller that explains each entry. NextCheckEntry finds
// the next entry from at: [begin, end) of the value, without separators (at moves past it);
// false when none is left. CheckOfEntry makes an entry's check: null when it yields none (or
// no memory was found for it).
inline bool IsCheckSeparator(char c) { return c == ',' || c == '\n'; }
inline bool NextCheckEntry(const std::string& value, std::size_t& at, std::size_t& begin,
                           std::size_t& end) {
    while (at < value.size() && IsCheckSeparator(value[at])) ++at;
    if (at == value.size()) return false;
    begin = at;
    while (at < value.size() && !IsCheckSeparator(value[at])) ++at;
    end = at;
    return true;
}
std::unique_ptr<DistCheck> CheckOfEntry(std::string entry, CheckFolders& folders);

#endif
