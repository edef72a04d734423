// The files of the kit folder a program runs from, for the comparison with its seal: names are
// joined to the folder as the program names every file of its kit (the folder in the Windows
// form, ending in a backslash), so the comparison sees the very files the program would read.
// Every file hashed stays open, and the folder too, for as long as this object lives: on
// Windows nobody can write, rename or delete them meanwhile, and a sealed run reads its lookup
// files through the handles it hashed them through.
#ifndef IDENTITY_KITFOLDERFILES_H
#define IDENTITY_KITFOLDERFILES_H

#include <string>

#include "identity/blockfile.h"
#include "identity/sealcheck.h"

class LookupStream;

class KitFolderFiles : public KitFileAccess {
public:
    explicit KitFolderFiles(const std::string& folder = std::string()) : folder_(folder) {}
    ~KitFolderFiles();
    KitFolderFiles(const KitFolderFiles&) = delete;
    KitFolderFiles& operator=(const KitFolderFiles&) = delete;

    // The translator's own test for a lookup file (LookupFileExists): whatever it would find,
    // the comparison finds.
    bool Exists(const char* name) override;
    // Sha256File of the file, in blocks, regular files only, through a BlockFile that stays
    // open (up to kMostHeldFiles of them; a file past those is hashed and closed).
    FileDigest Digest(const char* name, std::uint64_t limit) override;
    // Opens the folder so that, on Windows NT, it cannot be renamed or deleted while this
    // object lives (a handle with backup semantics that does not share delete). Nothing where
    // the system cannot open a folder (Windows 95) or has no such share modes (POSIX).
    void HoldFolder() override;

    // The folder, for an object made before it was known (and before anything was held).
    void SetFolder(const std::string& folder) { folder_ = folder; }

    // Whether the path (the folder + a name, as the program names it) is a file held open
    // since it was hashed.
    bool Holds(const std::string& path) const;
    // Opens the stream on the held file of that path, from its first byte.
    bool OpenHeld(const std::string& path, LookupStream& stream) const;

    // A seal names the INI and at most one lookup file of each component and language.
    static const int kMostHeldFiles = 1 + kSealableLookupFileCount;

private:
    // The folder + name as a path of the machine the program runs on; platform-specific.
    std::string HostPath(const char* name) const;
    const BlockFile* Held(const std::string& path) const;

    std::string folder_;
    struct HeldFile {
        std::string path;  // the folder + the name, as the program names it
        BlockFile file;
    };
    HeldFile held_[kMostHeldFiles];
    int heldCount_ = 0;
    void* folderHandle_ = nullptr;  // Windows only: the held folder
};

#endif
