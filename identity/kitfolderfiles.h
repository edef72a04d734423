// The files of the kit folder a program runs from, for the comparison with its seal: names are
// joined to the folder as the program names every file of its kit (the folder in the Windows
// form, ending in a backslash), so the comparison sees the very files the program would read.
// Every file hashed stays open, and the folder too, for as long as this object lives: on
// Windows nobody can write, rename or delete them meanwhile, and a sealed run reads its lookup
// files through the handles it hashed them through. The INI is read through a private copy of
// the bytes hashed (MakePrivateCopy): the profile API reads a file by its path, and no path in
// a folder others may write stays bound to one file.
#ifndef IDENTITY_KITFOLDERFILES_H
#define IDENTITY_KITFOLDERFILES_H

#include <cstdint>
#include <cstdio>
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
    // Holds the folder and every folder above it up to the volume's root (or the share's) so
    // that none of them can be renamed or deleted while this object lives: on Windows NT a
    // handle asking to list the folder that does not share delete. A folder the user may not
    // list is not held; the folder's identity (volume and file index) is taken all the same,
    // for FolderReplaced. False when a hold is refused with a sharing violation (someone holds
    // a folder of the path with delete access: it could be renamed under the run) or the
    // folder's identity cannot be taken. Nothing where the system cannot open a folder
    // (the Windows 95 family); on POSIX the identity alone (device and inode).
    bool HoldFolder() override;
    // Whether the folder's path now names another folder than the one HoldFolder found, or
    // none: a junction or mount point on the path retargeted, or a folder moved where no hold
    // stops it. False where HoldFolder took no identity.
    bool FolderReplaced() const;

    // The folder, for an object made before it was known (and before anything was held).
    void SetFolder(const std::string& folder) { folder_ = folder; }

    // Whether the path (the folder + a name, as the program names it) is a file held open
    // since it was hashed.
    bool Holds(const std::string& path) const;
    // Opens the stream on the held file of that path, from its first byte.
    bool OpenHeld(const std::string& path, LookupStream& stream) const;

    // Writes the bytes of the held file of that path to a new file of an unguessable name in
    // `temporaryFolder` (Windows form, ending in a backslash), hashes the new file again
    // through a handle that stays open like the others (nobody may write, rename or delete
    // it) and keeps it until this object ends, when it is closed and deleted. True when the
    // copy hashes as the held file did; its path is then PrivateCopyPath(). False when the
    // path is not held, the folder is empty or cannot take a new file, or the copy differs.
    bool MakePrivateCopy(const std::string& path, const std::string& temporaryFolder);
    // The private copy's path (Windows form), once MakePrivateCopy has succeeded.
    const std::string& PrivateCopyPath() const { return copyPath_; }

    // A seal names the INI and at most one lookup file of each component and language.
    static const int kMostHeldFiles = 1 + kSealableLookupFileCount;

private:
    struct HeldFile {
        std::string path;  // the folder + the name, as the program names it
        BlockFile file;
        FileDigest digest;  // as the file hashed when it was opened
    };

    // A path of the program's own (Windows form) as a path of the machine it runs on.
    static std::string HostPath(const std::string& path);
    // A new file of an unguessable name in the folder, open for writing and shared with
    // nobody. Its path (Windows form) goes to `path` once the file exists, also when no stream
    // could be made of it (null). Platform-specific.
    static std::FILE* CreatePrivateFile(const std::string& folder, std::string& path);
    const HeldFile* Find(const std::string& path) const;
    // Closes the folders HoldFolder holds; platform-specific.
    void ReleaseFolders();

    std::string folder_;
    HeldFile held_[kMostHeldFiles];
    int heldCount_ = 0;
    // The folders held (Windows only): the kit folder's first, then those above it, up to
    // kMostHeldFolders of them (those nearer the root of a deeper path are not held).
    static const int kMostHeldFolders = 32;
    void* folderHandles_[kMostHeldFolders];
    int folderHandleCount_ = 0;
    std::uint64_t folderIdentity_[2] = {};  // volume (device) and file index (inode)
    bool hasFolderIdentity_ = false;
    std::string copyPath_;
    BlockFile copy_;  // the private copy, held since it was hashed
};

#endif
