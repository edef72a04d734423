// LookupStream on Windows: the C runtime's text mode does the line-end and Ctrl+Z rules
// itself, and its fopen asks for no sharing restriction.
#include "identity/lookupstream.h"

#include <fcntl.h>
#include <io.h>

#include "host/windows_include.h"
#include "identity/blockfile.h"

bool LookupStream::Open(const std::string& path) {
    if (file_) return false;
    file_ = std::fopen(path.c_str(), "rt");
    return file_ != nullptr;
}

// A duplicate of the held handle, in the text mode. The duplicate shares the held handle's file
// position, which is brought back to the start first.
bool LookupStream::OpenHeld(const BlockFile& held) {
    if (file_ || !held.Stream()) return false;
    HANDLE process = GetCurrentProcess();
    HANDLE copy;
    if (!DuplicateHandle(process, HANDLE(_get_osfhandle(_fileno(held.Stream()))), process, &copy,
                         0, FALSE, DUPLICATE_SAME_ACCESS))
        return false;
    SetFilePointer(copy, 0, nullptr, FILE_BEGIN);
    const int descriptor = _open_osfhandle(intptr_t(copy), _O_RDONLY | _O_TEXT);
    if (descriptor < 0) {
        CloseHandle(copy);
        return false;
    }
    file_ = _fdopen(descriptor, "rt");
    if (!file_) _close(descriptor);
    return file_ != nullptr;
}

int LookupStream::ReadTextByte() { return FileByte(); }
