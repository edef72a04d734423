// The files of the kit folder a program runs from, for the comparison with its seal: names are
// joined to the folder as the program names every file of its kit (the folder in the Windows
// form, ending in a backslash), so the comparison sees the very files the program would read.
#ifndef IDENTITY_KITFOLDERFILES_H
#define IDENTITY_KITFOLDERFILES_H

#include <string>

#include "identity/sealcheck.h"

class KitFolderFiles : public KitFileAccess {
public:
    explicit KitFolderFiles(const std::string& folder) : folder_(folder) {}

    // The translator's own test for a lookup file (LookupFileExists): whatever it would find,
    // the comparison finds.
    bool Exists(const char* name) override;
    // Sha256File of the file, in blocks, regular files only.
    FileDigest Digest(const char* name, std::uint64_t limit) override;

private:
    // The folder + name as a path of the machine the program runs on; platform-specific.
    std::string HostPath(const char* name) const;

    std::string folder_;
};

#endif
