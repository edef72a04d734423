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

KitPathKind KitPathKindOf(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return KitPathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return KitPathKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return KitPathKind::Other;
    return KitPathKind::File;
}

bool ListKitFolder(const std::string& folder, std::vector<KitFolderEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(JoinKitPath(folder, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        entries.push_back({name, found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY
                                     ? KitPathKind::Folder
                                     : KitPathKind::File});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

std::string JoinKitPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '\\' || last == '/' ? folder + name : folder + "\\" + name;
}

void SplitKitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 || (slash == 2 && path[1] == ':') ? path.substr(0, slash + 1)
                                                               : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

void DefaultKitFolders(const std::string& hostFolder, std::string& insdir,
                       std::string& insdirLong) {
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(hostFolder.c_str(), sizeof full, full, nullptr);
    insdirLong = length > 0 && length < sizeof full ? std::string(full, length) : hostFolder;
    char shortForm[MAX_PATH * 4];
    length = GetShortPathNameA(insdirLong.c_str(), shortForm, sizeof shortForm);
    insdir = length > 0 && length < sizeof shortForm ? std::string(shortForm, length) : insdirLong;
    for (std::string* folder : {&insdir, &insdirLong})
        while (!folder->empty() && folder->back() == '\\') folder->pop_back();
}

bool OutputIsTerminal() { return false; }

std::string AbsoluteKitPath(const std::string& path) {
    char full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}
