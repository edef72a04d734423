// ReadKitFile on POSIX systems. The file is opened without blocking (a FIFO with no writer
// opens at once) and without becoming the controlling terminal, and only then asked what it
// is: one open, one fstat, so the answer is about the object really read.
#include "kitcheck/kitfile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

KitFileStatus ReadKitFile(const std::string& path, std::size_t sizeLimit, std::string& bytes) {
    bytes.clear();
    Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return KitFileStatus::Missing;
        // A folder may refuse a read-only open on some systems; it is still no file.
        struct stat status;
        if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return KitFileStatus::NotAFile;
        return KitFileStatus::Unreadable;
    }
    struct stat status;
    if (fstat(file.Get(), &status) != 0) return KitFileStatus::Unreadable;
    if (!S_ISREG(status.st_mode)) return KitFileStatus::NotAFile;
    if (std::size_t(status.st_size) > sizeLimit) return KitFileStatus::TooLarge;

    // A file that grows while it is read is cut at the limit plus one byte, and refused.
    char block[65536];
    for (;;) {
        ssize_t count = read(file.Get(), block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            bytes.clear();
            return KitFileStatus::Unreadable;
        }
        if (count == 0) break;
        bytes.append(block, std::size_t(count));
        if (bytes.size() > sizeLimit) {
            bytes.clear();
            return KitFileStatus::TooLarge;
        }
    }
    return KitFileStatus::Read;
}

KitPathKind KitPathKindOf(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return KitPathKind::Missing;
    if (S_ISREG(status.st_mode)) return KitPathKind::File;
    if (S_ISDIR(status.st_mode)) return KitPathKind::Folder;
    return KitPathKind::Other;
}

bool ListKitFolder(const std::string& folder, std::vector<KitFolderEntry>& entries) {
    entries.clear();
    DIR* listing = opendir(folder.c_str());
    if (!listing) return false;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back({name, KitPathKindOf(JoinKitPath(folder, name))});
    }
    closedir(listing);
    return true;
}

std::string JoinKitPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void SplitKitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

void DefaultKitFolders(const std::string&, std::string& insdir, std::string& insdirLong) {
    insdir = "D:\\KIT";
    insdirLong = "D:\\KIT";
}

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

std::string AbsoluteKitPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[4096];
    if (!getcwd(folder, sizeof folder)) return path;
    std::string relative = path;
    while (relative.compare(0, 2, "./") == 0) relative.erase(0, 2);
    return relative.empty() || relative == "." ? folder : JoinKitPath(folder, relative);
}
