// ReadKitFile on Windows. The name is asked first: a folder, a device name ("NUL", "COM1",
// "\\.\PIPE\x") and, where no link may be followed, a reparse point are refused before
// anything opens them. What opens is read only when the system calls it a disk file and its
// attributes, asked through the handle, still show a file.
#include "kitcheck/kitfile.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/handle_win32.h"
#include "host/windows_include.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameLetters(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; word[i]; ++i)
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return i == text.size();
}

// A name that Windows opens as a device wherever it stands: CON, PRN, AUX, NUL, COM1-9 and
// LPT1-9, with any extension and trailing blanks; and paths of the device namespace.
bool NamesDevice(const std::string& path) {
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == '.' &&
        IsSeparator(path[3]))
        return true;
    std::size_t start = path.find_last_of("\\/:");
    std::string name = path.substr(start == std::string::npos ? 0 : start + 1);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (SameLetters(name, device)) return true;
    return name.size() == 4 && (SameLetters(name.substr(0, 3), "COM") ||
                                SameLetters(name.substr(0, 3), "LPT")) &&
           name[3] >= '1' && name[3] <= '9';
}

KitFileStatus StatusOfError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH
               ? KitFileStatus::Missing
               : KitFileStatus::Unreadable;
}

// The new file of the replacement under way, deleted when the console ends kitcheck (Ctrl+C,
// Ctrl+Break, the console closed) before the file is renamed: it is a whole copy of what it
// replaces, in the kit folder, and would be shipped with the kit. The handler runs on a thread
// of its own while the main thread may still write the file, which is therefore shared for
// deletion: it is deleted at once and goes when the process ends and its handle closes. The
// handler then lets the next one, the system's, end the process.
char g_newFile[MAX_PATH * 4];
volatile LONG g_newFileSet = 0;

BOOL WINAPI DeleteNewFileOnConsoleEnd(DWORD) {
    if (InterlockedExchange(&g_newFileSet, 0)) DeleteFileA(g_newFile);
    return FALSE;
}

void GuardNewFile(const std::string& path) {
    if (path.size() >= sizeof g_newFile) return;  // left to the leftover warning
    std::memcpy(g_newFile, path.c_str(), path.size() + 1);
    InterlockedExchange(&g_newFileSet, 1);
    SetConsoleCtrlHandler(DeleteNewFileOnConsoleEnd, TRUE);
}

void UnguardNewFile() {
    SetConsoleCtrlHandler(DeleteNewFileOnConsoleEnd, FALSE);
    InterlockedExchange(&g_newFileSet, 0);
}

// What the attributes, the link count and the size say against reading the object.
KitFileStatus Refusal(DWORD attributes, DWORD links, unsigned long long size, bool noLinks,
                      std::size_t sizeLimit) {
    if (noLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return KitFileStatus::Link;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return KitFileStatus::NotAFile;
    if (noLinks && links > 1) return KitFileStatus::HardLinked;
    if (size > sizeLimit) return KitFileStatus::TooLarge;
    return KitFileStatus::Read;
}

KitFileStatus ReadRegularFile(const std::string& path, std::size_t sizeLimit, bool noLinks,
                              std::string& bytes, BY_HANDLE_FILE_INFORMATION& opened) {
    bytes.clear();
    WIN32_FILE_ATTRIBUTE_DATA named;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &named))
        return NamesDevice(path) ? KitFileStatus::NotAFile : StatusOfError(GetLastError());
    if (NamesDevice(path)) return KitFileStatus::NotAFile;
    KitFileStatus refusal =
        Refusal(named.dwFileAttributes, 1,
                (unsigned long long)named.nFileSizeHigh << 32 | named.nFileSizeLow, noLinks,
                sizeLimit);
    if (refusal != KitFileStatus::Read) return refusal;

    Handle file(CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | (noLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                            nullptr));
    if (!file.IsSet()) return StatusOfError(GetLastError());
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) return KitFileStatus::NotAFile;
    if (!GetFileInformationByHandle(file.Get(), &opened)) return KitFileStatus::Unreadable;
    refusal = Refusal(opened.dwFileAttributes, opened.nNumberOfLinks,
                      (unsigned long long)opened.nFileSizeHigh << 32 | opened.nFileSizeLow,
                      noLinks, sizeLimit);
    if (refusal != KitFileStatus::Read) return refusal;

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

// Attributes a replacement takes over; read-only is put back only after the rename, which
// a read-only target refuses.
const DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

typedef BOOL(WINAPI* MoveFileExFunction)(LPCSTR, LPCSTR, DWORD);

// MoveFileExA, which the Windows 95 family lacks.
MoveFileExFunction MoveFileExFound() {
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    return kernel ? reinterpret_cast<MoveFileExFunction>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "MoveFileExA")))
                  : nullptr;
}

}  // namespace

KitFileStatus ReadKitFile(const std::string& path, std::size_t sizeLimit, std::string& bytes) {
    BY_HANDLE_FILE_INFORMATION opened;
    return ReadRegularFile(path, sizeLimit, false, bytes, opened);
}

KitFileStatus ReadReplaceableKitFile(const std::string& path, std::size_t sizeLimit,
                                     std::string& bytes, KitFileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION opened;
    const KitFileStatus status = ReadRegularFile(path, sizeLimit, true, bytes, opened);
    if (status != KitFileStatus::Read) return status;
    identity.volume = opened.dwVolumeSerialNumber;
    identity.index = (unsigned long long)opened.nFileIndexHigh << 32 | opened.nFileIndexLow;
    identity.attributes = opened.dwFileAttributes & kKeptAttributes;
    return status;
}

KitFileReplacement::~KitFileReplacement() {
    Close();
    if (!keep_ && !newPath_.empty()) {
        DeleteFileA(newPath_.c_str());
        UnguardNewFile();
    }
}

void KitFileReplacement::Close() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_)));
    handle_ = -1;
}

bool KitFileReplacement::Begin(const std::string& path) {
    if (!newPath_.empty()) return false;
    std::string folder, name;
    SplitKitPath(path, folder, name);
    // Shared for deletion alone, so that the console handler can delete it (the Windows 95
    // family knows no such sharing, nor has it MoveFileExA to finish a replacement).
    const DWORD sharing = (GetVersion() & 0x80000000u) ? 0 : FILE_SHARE_DELETE;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char suffix[40];
        std::snprintf(suffix, sizeof suffix, "%s%lu-%u", kReplacementMark,
                      (unsigned long)GetCurrentProcessId(), attempt);
        const std::string candidate = JoinKitPath(folder, "~" + name + suffix);
        // CREATE_NEW: a name that is taken, by a file or a link, is never opened.
        HANDLE file = CreateFileA(candidate.c_str(), GENERIC_WRITE, sharing, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            GuardNewFile(candidate);
            path_ = path;
            newPath_ = candidate;
            handle_ = static_cast<long long>(reinterpret_cast<intptr_t>(file));
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

bool KitFileReplacement::Write(const char* data, std::size_t size) {
    HANDLE file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_));
    while (size > 0 && handle_ != -1) {
        DWORD written = 0;
        const DWORD chunk = size > 0x100000 ? 0x100000 : DWORD(size);
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return size == 0;
}

bool KitFileReplacement::Commit(const KitFileIdentity& original) {
    if (handle_ == -1) return false;
    const bool flushed =
        FlushFileBuffers(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_))) != 0;
    Close();
    const MoveFileExFunction moveFileEx = MoveFileExFound();
    if (!flushed || !moveFileEx) return false;
    const DWORD attributes = original.attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (!SetFileAttributesA(newPath_.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL))
        return false;
    {
        // The name must still be the file that was read: not a link, nor another file.
        Handle named(CreateFileA(path_.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION now;
        if (!named.IsSet() || !GetFileInformationByHandle(named.Get(), &now) ||
            now.nNumberOfLinks != 1 ||
            (now.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
            now.dwVolumeSerialNumber != original.volume ||
            ((unsigned long long)now.nFileIndexHigh << 32 | now.nFileIndexLow) != original.index)
            return false;
    }
    // A read-only original cannot be replaced: it is made writable for the rename (the new
    // file puts the attribute back).
    if (original.attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!moveFileEx(newPath_.c_str(), path_.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (original.attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesA(path_.c_str(), original.attributes);
        return false;
    }
    newPath_.clear();
    UnguardNewFile();
    if (original.attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(path_.c_str(), original.attributes);
    return true;
}

void KitFileReplacement::Abandon() {
    Close();
    keep_ = true;
    UnguardNewFile();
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
