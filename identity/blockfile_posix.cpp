// BlockFile on POSIX systems: the file is opened as a regular file alone, without blocking
// (host/regularfile_posix.h), before the C runtime takes it over.
#include "identity/blockfile.h"

#include "host/regularfile_posix.h"

BlockFile::OpenResult BlockFile::Open(const std::string& path) {
    if (file_) return OpenResult::Unreadable;
    int fd;
    switch (OpenRegularFile(path, fd)) {
    case RegularFileOpen::Opened: break;
    case RegularFileOpen::Missing: return OpenResult::Missing;
    default: return OpenResult::Unreadable;
    }
    file_ = fdopen(fd, "rb");
    if (!file_) {
        close(fd);
        return OpenResult::Unreadable;
    }
    return OpenResult::Opened;
}
