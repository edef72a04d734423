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

#endif
