// Where a run reads the keys of its kit's INI file, decided once at its start: through the
// profile API (GetPrivateProfileStringA), which gives Windows' own answers on every version,
// from the file beside the program by its name for an unsealed kit, and from the private copy
// of the bytes its seal check hashed for a sealed one (KitFolderFiles::MakePrivateCopy), so
// that no key of a sealed kit comes from a file anyone could change after the check.
#ifndef LAUNCH_KITINI_H
#define LAUNCH_KITINI_H

#include <string>

#include "launch/kitformat.h"

class KitIni {
public:
    KitIni() = default;
    explicit KitIni(const std::string& path) : path_(path) {}

    // The key of the section as SETUP.EXE reads it: its default when missing or empty.
    unsigned Read(const char* section, KitKey key, std::string& value) const {
        return ReadKitKey(section, key, path_.c_str(), value);
    }

    // The file the profile API reads.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The values of a section's keys, by the index of their rows (empty for the other section's).
struct KitValues {
    std::string value[kKitKeyCount];
    const std::string& operator[](KitKeyIndex key) const { return value[key]; }
};

// Every key of one section of the kit format (Control, or the category section by its name),
// read through its row in the rows' order: a key added as a row is read with the others.
inline void ReadKitSection(const KitIni& ini, KeySection which, const char* section,
                           KitValues& values) {
    for (int i = 0; i < kKitKeyCount; ++i)
        if (kKitKeys[i].section == which) ini.Read(section, kKitKeys[i], values.value[i]);
}

#endif
