#include "identity/kitfolderfiles.h"

#include "identity/lookupstream.h"

bool KitFolderFiles::Exists(const char* name) { return LookupFileExists(folder_ + name); }

FileDigest KitFolderFiles::Digest(const char* name, std::uint64_t limit) {
    return Sha256File(HostPath(name), limit);
}
