#include "identity/kitfolderfiles.h"

#include "identity/lookupstream.h"

KitFolderFiles::~KitFolderFiles() {
    ReleaseFolders();
    copy_.Close();
    if (!copyPath_.empty()) std::remove(HostPath(copyPath_).c_str());
}

bool KitFolderFiles::Exists(const char* name) { return LookupFileExists(folder_ + name); }

FileDigest KitFolderFiles::Digest(const char* name, std::uint64_t limit) {
    const std::string path = folder_ + name;
    if (heldCount_ == kMostHeldFiles) return Sha256File(HostPath(path), limit);
    HeldFile& held = held_[heldCount_];
    held.digest = Sha256File(HostPath(path), limit, held.file);
    if (held.file.Stream()) {
        held.path = path;
        ++heldCount_;
    }
    return held.digest;
}

const KitFolderFiles::HeldFile* KitFolderFiles::Find(const std::string& path) const {
    for (int i = 0; i < heldCount_; ++i)
        if (held_[i].path == path) return &held_[i];
    return nullptr;
}

bool KitFolderFiles::Holds(const std::string& path) const { return Find(path) != nullptr; }

bool KitFolderFiles::OpenHeld(const std::string& path, LookupStream& stream) const {
    const HeldFile* held = Find(path);
    return held && stream.OpenHeld(held->file);
}

// The copy is checked by hashing it again through the handle that then holds it, rather than
// trusted for having been written: whatever happened to the new file between its writing and
// that handle, what the profile API reads is what this handle hashed.
bool KitFolderFiles::MakePrivateCopy(const std::string& path, const std::string& temporaryFolder) {
    const HeldFile* source = Find(path);
    if (!source || !copyPath_.empty() || temporaryFolder.empty()) return false;
    // Deleted with this object once it exists, whatever follows.
    std::FILE* out = CreatePrivateFile(temporaryFolder, copyPath_);
    if (!out) return false;

    std::FILE* in = source->file.Stream();
    std::rewind(in);
    unsigned char block[kFileDigestBlockSize];
    bool written = true;
    for (std::size_t count; (count = std::fread(block, 1, sizeof block, in)) > 0;)
        written = written && std::fwrite(block, 1, count, out) == count;
    written = !std::ferror(in) && written;
    written = std::fclose(out) == 0 && written;
    if (!written) return false;

    const FileDigest copy = Sha256File(HostPath(copyPath_), source->digest.bytesRead, copy_);
    return copy.status == FileDigestStatus::Hashed &&
           copy.bytesRead == source->digest.bytesRead && copy.digest == source->digest.digest;
}
