// BlockFile on POSIX systems: the name is asked first, and what is no regular file is refused
// unopened (opening a device can act on it); the file is opened without blocking (should a
// FIFO take the name meanwhile) and checked again to be a regular file before the C runtime
// takes it over.
#include "identity/blockfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BlockFile::OpenResult BlockFile::Open(const std::string& path) {
    if (file_) return OpenResult::Unreadable;
    struct stat named;
    if (stat(path.c_str(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? OpenResult::Missing : OpenResult::Unreadable;
    if (!S_ISREG(named.st_mode)) return OpenResult::Unreadable;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? OpenResult::Missing : OpenResult::Unreadable;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return OpenResult::Unreadable;
    }
    file_ = fdopen(fd, "rb");
    if (!file_) {
        close(fd);
        return OpenResult::Unreadable;
    }
    return OpenResult::Opened;
}
