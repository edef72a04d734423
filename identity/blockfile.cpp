// The platform-neutral half of BlockFile: block reads through the C runtime.
#include "identity/blockfile.h"

BlockFile::~BlockFile() { Close(); }

void BlockFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

long BlockFile::Read(void* buffer, std::size_t size) {
    if (!file_) return -1;
    const std::size_t count = std::fread(buffer, 1, size, file_);
    if (count < size && std::ferror(file_)) return -1;
    return long(count);
}
