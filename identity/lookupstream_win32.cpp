// LookupStream on Windows: the C runtime's text mode does the line-end and Ctrl+Z rules
// itself, and its fopen asks for no sharing restriction.
#include "identity/lookupstream.h"

#include <sys/stat.h>

bool LookupStream::Open(const std::string& path) {
    if (file_) return false;
    file_ = std::fopen(path.c_str(), "rt");
    return file_ != nullptr;
}

int LookupStream::ReadTextByte() { return FileByte(); }

bool LookupFileExists(const std::string& path) {
    struct _stat status;
    return _stat(path.c_str(), &status) == 0;
}
