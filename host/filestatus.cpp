/*
 * Both functions below ask the same single stat query (_stat on Windows, stat elsewhere), so any
 * path the query fails on is missing for both alike.
 */
#include "host/filestatus.h"

#include <sys/stat.h>

namespace {

#ifdef _WIN32
typedef struct _stat Status;
int QueryStatus(const std::string& path, Status& status) { return _stat(path.c_str(), &status); }
#else
typedef struct stat Status;
int QueryStatus(const std::string& path, Status& status) { return stat(path.c_str(), &status); }
#endif

}  // namespace

bool PathExists(const std::string& path, std::int32_t* size) {
    Status status;
    if (QueryStatus(path, status) != 0) return false;
    // The size is cut to its low 32 bits and then read as signed, so a file of 3,000,000,000 bytes
    // reports -1294967296.
    if (size) *size = std::int32_t(std::uint32_t(status.st_size));
    return true;
}

PathKind PathKindOf(const std::string& path) {
    Status status;
    if (QueryStatus(path, status) != 0) return PathKind::Missing;
    // S_IFMT keeps only the type bits of st_mode, so a device or pipe ends at Other.
    if ((status.st_mode & S_IFMT) == S_IFREG) return PathKind::File;
    if ((status.st_mode & S_IFMT) == S_IFDIR) return PathKind::Folder;
    return PathKind::Other;
}
