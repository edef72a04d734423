// The run log's file in the native build: Windows paths read as native ones; O_NOFOLLOW refuses
// a symbolic link in the open itself.
#include "launch/runlogfile.h"

#include <fcntl.h>
#include <unistd.h>

#include "host/nativepath.h"

std::FILE* OpenAppending(const char* path) { return std::fopen(NativePath(path).c_str(), "a"); }

std::FILE* OpenAppendingUnlessLink(const char* path) {
    int descriptor = open(NativePath(path).c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "a");
    if (!file) close(descriptor);
    return file;
}
