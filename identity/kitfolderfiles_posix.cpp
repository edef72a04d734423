// The native build reads the Windows-style kit paths of the unit tests as the other native
// file readers do (host/nativepath.h). POSIX has no share modes: the files hashed stay open,
// but nothing stops another process from renaming them or their folder, so the folder is not
// held; its identity (device and inode) is taken, for FolderReplaced.
#include "identity/kitfolderfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "host/nativepath.h"

namespace {

bool IdentityOf(const std::string& folder, std::uint64_t identity[2]) {
    struct stat status;
    if (stat(NativePath(folder).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    identity[0] = std::uint64_t(status.st_dev);
    identity[1] = std::uint64_t(status.st_ino);
    return true;
}

}  // namespace

std::string KitFolderFiles::HostPath(const std::string& path) { return NativePath(path); }

bool KitFolderFiles::HoldFolder() {
    if (hasFolderIdentity_) return true;
    hasFolderIdentity_ = IdentityOf(folder_, folderIdentity_);
    return hasFolderIdentity_;
}

bool KitFolderFiles::FolderReplaced() const {
    if (!hasFolderIdentity_) return false;
    std::uint64_t now[2];
    return !IdentityOf(folder_, now) || now[0] != folderIdentity_[0] || now[1] != folderIdentity_[1];
}

void KitFolderFiles::ReleaseFolders() {}

std::FILE* KitFolderFiles::CreatePrivateFile(const std::string& folder, std::string& path) {
    std::random_device random;
    for (int attempt = 0; attempt < 4; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "KIT%08X%08X.INI", unsigned(random()), unsigned(random()));
        const int descriptor =
            open(NativePath(folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (descriptor < 0) continue;
        path = folder + name;
        std::FILE* file = fdopen(descriptor, "wb");
        if (!file) close(descriptor);
        return file;
    }
    return nullptr;
}
