// The platform-neutral half of BlockFile: block reads through the C runtime.
#include "identity/blockfile.h"

BlockFile::~BlockFile() {
    if (file_) std::fclose(file_);
}

long BlockFile::Read(void* buffer, std::size_t size) {
    if (!file_) return -1;
    const std::size_t count = std::fread(buffer, 1, size, file_);
    if (count < size && std::ferror(file_)) return -1;
    return long(count);
}
