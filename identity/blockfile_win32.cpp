// BlockFile on Windows: the C runtime opens the file in binary with no sharing restriction;
// a folder fails to open, and a device name opens but is not a regular file.
#include "identity/blockfile.h"

#include <errno.h>
#include <sys/stat.h>

BlockFile::OpenResult BlockFile::Open(const std::string& path) {
    if (file_) return OpenResult::Unreadable;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return errno == ENOENT ? OpenResult::Missing : OpenResult::Unreadable;
    struct _stat status;
    if (_fstat(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        return OpenResult::Unreadable;
    }
    file_ = file;
    return OpenResult::Opened;
}
