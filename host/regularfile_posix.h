// Opening a regular file on POSIX systems for a reader that must neither block nor act on a
// device: the name is asked first (stat, or lstat where no link may be followed), and what is
// no regular file is refused unopened, since opening a device can act on it. Only then is it
// opened, without blocking (should a FIFO take the name meanwhile) and without becoming the
// controlling terminal, and asked again through the descriptor, so the answer is about the
// object really read. Every reader of a kit's files opens them through this.
#ifndef HOST_REGULARFILE_POSIX_H
#define HOST_REGULARFILE_POSIX_H

#ifndef _WIN32

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

enum class RegularFileOpen {
    Opened,      // the descriptor is open on a regular file the rule accepts
    Missing,     // nothing of that name (ENOENT, ENOTDIR)
    Unreadable,  // the name or the open file could not be asked, or the open failed
    Link,        // no links followed, and the name is a symbolic link the open refused
    Refused,     // the rule refused what the name or the open file is: see status
};

// What every reader refuses: anything but a regular file.
inline bool IsNotRegularFile(const struct stat& status) { return !S_ISREG(status.st_mode); }

// Opens `path` for reading, in blocking-free mode. `refuses(status)` is asked of what the name
// is and again of the open file; `status` holds the last answer asked. The descriptor is the
// caller's to close when the result is Opened, and -1 otherwise.
template <class Rule>
RegularFileOpen OpenRegularFile(const std::string& path, bool noLinks, Rule refuses,
                                int& descriptor, struct stat& status) {
    descriptor = -1;
    const auto missingOr = [](RegularFileOpen other) {
        return errno == ENOENT || errno == ENOTDIR ? RegularFileOpen::Missing : other;
    };
    if ((noLinks ? lstat(path.c_str(), &status) : stat(path.c_str(), &status)) != 0)
        return missingOr(RegularFileOpen::Unreadable);
    if (refuses(status)) return RegularFileOpen::Refused;
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noLinks ? O_NOFOLLOW : 0);
    const int fd = open(path.c_str(), flags);
    if (fd < 0)
        return noLinks && errno == ELOOP ? RegularFileOpen::Link
                                         : missingOr(RegularFileOpen::Unreadable);
    if (fstat(fd, &status) != 0) {
        close(fd);
        return RegularFileOpen::Unreadable;
    }
    if (refuses(status)) {
        close(fd);
        return RegularFileOpen::Refused;
    }
    descriptor = fd;
    return RegularFileOpen::Opened;
}

// The same for a reader that wants a regular file and nothing more of it.
inline RegularFileOpen OpenRegularFile(const std::string& path, int& descriptor) {
    struct stat status;
    return OpenRegularFile(path, false, IsNotRegularFile, descriptor, status);
}

#endif

#endif
