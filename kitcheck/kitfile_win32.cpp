// ReadKitFile on Windows. A folder is refused before it is opened (CreateFileA cannot open one
// without backup semantics), and what opens is read only when the system calls it a disk file:
// "NUL", "CON", a pipe or a serial port are refused unread.
#include "kitcheck/kitfile.h"

#include "host/handle_win32.h"
#include "host/windows_include.h"

KitFileStatus ReadKitFile(const std::string& path, std::size_t sizeLimit, std::string& bytes) {
    bytes.clear();
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return KitFileStatus::NotAFile;

    Handle file(CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsSet()) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH)
            return KitFileStatus::Missing;
        return KitFileStatus::Unreadable;
    }
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) return KitFileStatus::NotAFile;
    DWORD high = 0;
    DWORD low = GetFileSize(file.Get(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return KitFileStatus::Unreadable;
    if (high != 0 || low > sizeLimit) return KitFileStatus::TooLarge;

    char block[65536];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.Get(), block, sizeof block, &count, nullptr)) {
            bytes.clear();
            return KitFileStatus::Unreadable;
        }
        if (count == 0) break;
        bytes.append(block, count);
        if (bytes.size() > sizeLimit) {
            bytes.clear();
            return KitFileStatus::TooLarge;
        }
    }
    return KitFileStatus::Read;
}
