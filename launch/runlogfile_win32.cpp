// The run log's file on Windows. Beside the kit it is the C runtime's fopen. In the temporary
// folder the name is opened with CreateFileA so that a link is seen on the handle that is then
// written: FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link or junction itself instead of
// what it names, and its attributes tell that it is one. The handle becomes a C runtime stream
// in append and text mode, as fopen's "at" would give.
#include "launch/runlogfile.h"

#include <fcntl.h>
#include <io.h>

#include "host/handle_win32.h"
#include "host/windows_include.h"

std::FILE* OpenAppending(const char* path) {
    // "a" appends and creates; "t" asks for CR LF line ends. The C runtime opens without a
    // sharing restriction, so other programs may read the log meanwhile.
    return std::fopen(path, "at");
}

std::FILE* OpenAppendingUnlessLink(const char* path) {
    const DWORD kOpenReparsePoint = 0x00200000;  // FILE_FLAG_OPEN_REPARSE_POINT
    const DWORD kReparsePoint = 0x400;           // FILE_ATTRIBUTE_REPARSE_POINT
    // The Windows 95 family has no links and does not know the flag.
    const DWORD flags = (GetVersion() & 0x80000000u) ? 0 : kOpenReparsePoint;
    Handle file(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file.IsSet() || !GetFileInformationByHandle(file.Get(), &information) ||
        (information.dwFileAttributes & kReparsePoint))
        return nullptr;
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_APPEND | _O_TEXT);
    if (descriptor < 0) return nullptr;
    file.Detach();  // the descriptor owns the handle now
    std::FILE* stream = _fdopen(descriptor, "at");
    if (!stream) _close(descriptor);
    return stream;
}
