// The run log's file on Windows, opened with CreateFileA so that what the name stands for is
// seen on the very handle that is then written:
// - the name is opened as an existing file, else created as a new one, never both in one call:
//   a create-or-open through a dangling link would create the file the link names;
// - FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link, junction or mount point itself, and
//   FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, so that the attributes tell what the
//   name is, and the link count tells a file of several hard links;
// - the handle's final path must be its folder's final path and the name: a Unix symbolic link
//   under Wine, which Wine follows without a reparse point, ends elsewhere, while a short name,
//   a mapped or substituted drive and another letter case end in the same place for both.
// The Windows 95 family has none of these links (nor the flags, nor final paths): there the
// file is opened as it is. The handle becomes a C runtime stream in append and text mode with
// the sharing that fopen's "at" gives, so other programs may read the log meanwhile.
#include "launch/runlogfile.h"

#include <fcntl.h>
#include <io.h>

#include <cstring>

#include "host/dllloader.h"
#include "host/handle_win32.h"
#include "host/windows_include.h"

namespace {

const DWORD kOpenReparsePoint = 0x00200000;  // FILE_FLAG_OPEN_REPARSE_POINT
const DWORD kReparsePoint = 0x400;           // FILE_ATTRIBUTE_REPARSE_POINT
const LCID kInvariantLocale = 0x007F;        // LOCALE_INVARIANT

// The existing file of that name, else a new one. A name that is there but opens as nothing
// (a dangling link under Wine) fails with ERROR_FILE_EXISTS; a file that another program
// creates between the two calls is opened on the second round.
HANDLE OpenExistingOrNew(const char* path, DWORD flags) {
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int round = 0; round < 2; ++round) {
        for (DWORD disposition : {DWORD(OPEN_EXISTING), DWORD(CREATE_NEW)}) {
            file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
            const DWORD error = GetLastError();
            if (file != INVALID_HANDLE_VALUE ||
                error != (disposition == OPEN_EXISTING ? ERROR_FILE_NOT_FOUND : ERROR_FILE_EXISTS))
                return file;
        }
    }
    return file;
}

typedef DWORD(WINAPI* FinalPathFunction)(HANDLE file, LPSTR path, DWORD size, DWORD flags);
typedef int(WINAPI* CompareFunction)(LCID locale, DWORD flags, LPCSTR a, int aLength, LPCSTR b,
                                     int bLength);

// Room for a final path ("\\?\C:\..." or "\\?\UNC\server\..."): the log's own path is an
// ANSI path within MAX_PATH, and its long form, or a share's name, may be somewhat longer. A
// path that does not fit is not told apart from another file's: no log rather than a guess.
const DWORD kFinalPathRoom = 1024;

// Whether the open object is the one its name names in its folder, where the system can say
// (Windows Vista and later): the folder's final path and the name, in any letter case. The
// comparison is found beside the final path, as the import table has no room to spare.
bool IsReachedByItsName(HANDLE object, const char* path) {
    const auto finalPath = Kernel32Export<FinalPathFunction>("GetFinalPathNameByHandleA");
    const auto compare = Kernel32Export<CompareFunction>("CompareStringA");
    if (!finalPath || !compare) return true;  // older systems: attributes and links checked
    const char* name = path;  // after the last backslash: the run names its log by a full path
    for (const char* at = path; *at; ++at)
        if (*at == '\\') name = at + 1;
    const DWORD folderLength = DWORD(name - path), nameLength = DWORD(std::strlen(name));
    char expected[kFinalPathRoom], reached[kFinalPathRoom];
    if (folderLength >= kFinalPathRoom) return false;
    std::memcpy(expected, path, folderLength);
    expected[folderLength] = '\0';
    Handle folder(CreateFileA(expected, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    DWORD length = folder.IsSet() ? finalPath(folder.Get(), expected, kFinalPathRoom, 0) : 0;
    const DWORD reachedLength = finalPath(object, reached, kFinalPathRoom, 0);
    if (length == 0 || length + 1 + nameLength > kFinalPathRoom || reachedLength == 0 ||
        reachedLength >= kFinalPathRoom)
        return false;
    if (expected[length - 1] != '\\') expected[length++] = '\\';  // a root has one already
    std::memcpy(expected + length, name, nameLength);
    return compare(kInvariantLocale, NORM_IGNORECASE, expected, int(length + nameLength),
                   reached, int(reachedLength)) == CSTR_EQUAL;
}

}  // namespace

std::FILE* OpenLogFile(const char* path, bool& refused) {
    const bool ntFamily = !(GetVersion() & 0x80000000u);
    Handle file(OpenExistingOrNew(
        path, ntFamily ? kOpenReparsePoint | FILE_FLAG_BACKUP_SEMANTICS : 0));
    refused = !file.IsSet() && GetLastError() == ERROR_FILE_EXISTS;  // a dangling link
    if (!file.IsSet()) return nullptr;
    if (ntFamily) {
        // A folder of its own under the name cannot take the log, as a read-only folder; its
        // link count is no file's (Wine gives a Unix folder's).
        BY_HANDLE_FILE_INFORMATION information;
        refused = !GetFileInformationByHandle(file.Get(), &information) ||
                  (information.dwFileAttributes & kReparsePoint) ||
                  (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                   information.nNumberOfLinks > 1) ||
                  !IsReachedByItsName(file.Get(), path);
        if (refused || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_APPEND | _O_TEXT);
    if (descriptor < 0) return nullptr;
    file.Detach();  // the descriptor owns the handle now
    std::FILE* stream = _fdopen(descriptor, "at");
    if (!stream) _close(descriptor);
    return stream;
}
