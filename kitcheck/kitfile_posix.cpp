// ReadKitFile on POSIX systems. The file is opened without blocking (a FIFO with no writer
// opens at once) and without becoming the controlling terminal, and only then asked what it
// is: one open, one fstat, so the answer is about the object really read.
#include "kitcheck/kitfile.h"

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
