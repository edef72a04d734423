// The kit's files and folders on Windows. Windows refuses to rename a folder in which a file is
// open, Wine does not; a folder handle that does not share delete stops a rename on both (a
// sharing violation), so no other folder can take the place of the kit folder, or of a folder
// above it, while the run reads the kit by its path. A junction on the path is opened as the
// folder it names; retargeting it is caught by comparing the folder's identity again.
#include "identity/kitfolderfiles.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/handle_win32.h"
#include "host/systemfunctions_win32.h"
#include "host/systemlibraries.h"
#include "host/windows_include.h"
#include "host/winversion.h"

namespace {

HANDLE OpenFolder(const char* path, DWORD access, DWORD share) {
    return CreateFileA(path, access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr);
}

// The kit folder's path as a folder is opened: without its last backslash, but for a root,
// into `path` (MAX_PATH bytes and more). The length of its root, which no one renames
// ("C:\" or "\\server\share\"), goes to `root`. False for a path too long for the buffer.
bool FolderPath(const std::string& folder, char* path, std::size_t size, std::size_t& root) {
    const std::size_t length = folder.size();
    if (length >= size) return false;
    std::memcpy(path, folder.c_str(), length + 1);
    root = 3;
    if (path[0] == '\\' && path[1] == '\\') {
        // The third backslash ends the server's name, the fourth the share's.
        int backslashes = 0;
        for (root = 0; root < length && backslashes < 4;) backslashes += path[root++] == '\\';
    }
    if (length > root) path[length - 1] = '\0';
    return true;
}

// The folder's volume serial number and file index, through a handle that asks for nothing but
// its attributes: anyone who may see the folder gets one, whoever holds it and however.
bool IdentityOf(const char* folder, std::uint64_t identity[2]) {
    Handle query(OpenFolder(folder, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    BY_HANDLE_FILE_INFORMATION information;
    if (!query.IsSet() || !GetFileInformationByHandle(query.Get(), &information)) return false;
    identity[0] = information.dwVolumeSerialNumber;
    identity[1] = std::uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    return true;
}

}  // namespace

std::string KitFolderFiles::HostPath(const std::string& path) { return path; }

bool KitFolderFiles::HoldFolder() {
    if (hasFolderIdentity_ || IsWindows9x()) return true;
    char path[MAX_PATH + 1];
    std::size_t root;
    if (!FolderPath(folder_, path, sizeof path, root) || !IdentityOf(path, folderIdentity_))
        return false;
    hasFolderIdentity_ = true;

    // The kit folder, then each folder above it up to the root: a hold for each folder the
    // user may list. One refused for lack of rights is skipped; the identity still guards.
    for (std::size_t length = std::strlen(path);
         length > root && folderHandleCount_ < kMostHeldFolders;) {
        HANDLE held = OpenFolder(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE);
        if (held != INVALID_HANDLE_VALUE)
            folderHandles_[folderHandleCount_++] = held;
        else if (GetLastError() == ERROR_SHARING_VIOLATION)
            return false;
        while (path[--length] != '\\') {}
        path[length] = '\0';
    }
    return true;
}

bool KitFolderFiles::FolderReplaced() const {
    if (!hasFolderIdentity_) return false;
    char path[MAX_PATH + 1];
    std::size_t root;
    std::uint64_t now[2];
    return !FolderPath(folder_, path, sizeof path, root) || !IdentityOf(path, now) ||
           now[0] != folderIdentity_[0] || now[1] != folderIdentity_[1];
}

void KitFolderFiles::ReleaseFolders() {
    while (folderHandleCount_) CloseHandle(folderHandles_[--folderHandleCount_]);
}

// The name: "KIT", 16 hexadecimal digits and ".INI", the digits from the system's random bytes
// (RtlGenRandom, from Windows XP on) or, before XP, from the clock and addresses of this
// process, which can be guessed. The file is created only where no file of that name is
// (CREATE_NEW), so a file planted under a name guessed in advance is never the one read, and
// it is shared with nobody while it is written.
std::FILE* KitFolderFiles::CreatePrivateFile(const std::string& folder, std::string& path) {
    typedef BOOLEAN(WINAPI * RandomFunction)(PVOID buffer, ULONG length);
    const RandomFunction random = reinterpret_cast<RandomFunction>(reinterpret_cast<void*>(
        OptionalSystemFunction(kAdvapi32, "SystemFunction036")));
    for (int attempt = 0; attempt < 4; ++attempt) {
        LARGE_INTEGER bits;
        if (!random || !random(&bits, sizeof bits)) {
            bits.HighPart = LONG(std::time(nullptr));
            bits.LowPart = DWORD(reinterpret_cast<std::uintptr_t>(&bits)) ^ DWORD(attempt);
        }
        char name[32];
        std::snprintf(name, sizeof name, "KIT%08lX%08lX.INI", static_cast<unsigned long>(bits.HighPart),
                      bits.LowPart);
        const std::string candidate = folder + name;
        HANDLE file = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        path = candidate;
        const int descriptor = _open_osfhandle(intptr_t(file), _O_WRONLY | _O_BINARY);
        if (descriptor < 0) {
            CloseHandle(file);
            return nullptr;
        }
        std::FILE* stream = _fdopen(descriptor, "wb");
        if (!stream) _close(descriptor);
        return stream;
    }
    return nullptr;
}
