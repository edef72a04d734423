#include "identity/kitfolderfiles.h"

#include "identity/lookupstream.h"

bool KitFolderFiles::Exists(const char* name) { return LookupFileExists(folder_ + name); }

FileDigest KitFolderFiles::Digest(const char* name, std::uint64_t limit) {
    if (heldCount_ == kMostHeldFiles) return Sha256File(HostPath(name), limit);
    HeldFile& held = held_[heldCount_];
    const FileDigest digest = Sha256File(HostPath(name), limit, held.file);
    if (held.file.Stream()) {
        held.path = folder_ + name;
        ++heldCount_;
    }
    return digest;
}

const BlockFile* KitFolderFiles::Held(const std::string& path) const {
    for (int i = 0; i < heldCount_; ++i)
        if (held_[i].path == path) return &held_[i].file;
    return nullptr;
}

bool KitFolderFiles::Holds(const std::string& path) const { return Held(path) != nullptr; }

bool KitFolderFiles::OpenHeld(const std::string& path, LookupStream& stream) const {
    const BlockFile* file = Held(path);
    return file && stream.OpenHeld(*file);
}
