// The run log's file in the native build, with the rules of the Windows one: Windows paths read
// as native ones; an existing file opened, else a new one created (O_EXCL: never through a
// dangling link); O_NOFOLLOW refuses a symbolic link in the open itself, and the open file must
// be a regular file of one name.
#include "launch/runlogfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/nativepath.h"

std::FILE* OpenLogFile(const char* path, bool& refused) {
    refused = false;
    const std::string native = NativePath(path);
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    int descriptor = -1;
    for (int round = 0; round < 2 && descriptor < 0; ++round) {
        descriptor = open(native.c_str(), flags);
        if (descriptor >= 0 || errno != ENOENT) break;
        descriptor = open(native.c_str(), flags | O_CREAT | O_EXCL, 0644);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) {
        struct stat named;
        refused = lstat(native.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
        return nullptr;
    }
    struct stat opened;
    if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1) {
        refused = true;
        close(descriptor);
        return nullptr;
    }
    std::FILE* file = fdopen(descriptor, "a");
    if (!file) close(descriptor);
    return file;
}
