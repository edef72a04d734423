// BlockFile on Windows: the file is opened with a share mode that lets others read it but not
// write, rename or delete it, then handed to the C runtime in binary. A folder fails to open
// (no backup semantics are asked for), and a device opens but is no disk file.
#include "identity/blockfile.h"

#include <fcntl.h>
#include <io.h>

#include "host/windows_include.h"

BlockFile::OpenResult BlockFile::Open(const std::string& path) {
    if (file_) return OpenResult::Unreadable;
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? OpenResult::Missing
                   : OpenResult::Unreadable;
    }
    const int descriptor = GetFileType(handle) == FILE_TYPE_DISK
                               ? _open_osfhandle(intptr_t(handle), _O_RDONLY | _O_BINARY)
                               : -1;
    if (descriptor < 0) {
        CloseHandle(handle);
        return OpenResult::Unreadable;
    }
    file_ = _fdopen(descriptor, "rb");
    if (!file_) {
        _close(descriptor);  // closes the handle with it
        return OpenResult::Unreadable;
    }
    return OpenResult::Opened;
}
