// Made-up DOS devices for the tests of code that asks what a drive letter stands for: the
// seam's queryDosDevice answers fakedosdevices::targets[drive], as QueryDosDeviceA names it
// ("\??\C:\Kits" for a SUBST drive, "\Device\..." for a disk or a network drive), and 0 for a
// drive it does not list or a buffer too small.
#ifndef TESTS_UNIT_FAKE_DOS_DEVICES_H
#define TESTS_UNIT_FAKE_DOS_DEVICES_H

#include <cstring>
#include <map>
#include <string>

namespace fakedosdevices {

inline std::map<std::string, std::string> targets;

inline unsigned QueryDosDevice(const char* drive, char* buffer, unsigned size) {
    auto found = targets.find(drive);
    if (found == targets.end() || found->second.size() + 1 > size) return 0;
    std::memcpy(buffer, found->second.c_str(), found->second.size() + 1);
    return unsigned(found->second.size());
}

}  // namespace fakedosdevices

#endif
