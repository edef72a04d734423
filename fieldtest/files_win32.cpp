/*
 * Wraps Win32 file and folder calls for UTF-8 paths. Each path is turned into a wide string by
 * Wide and passed to the W function, and names read back are turned into UTF-8 by Utf8.
 */
#include "fieldtest/files_win32.h"

#include "fieldtest/widetext_win32.h"
#include "host/handle_win32.h"

namespace {

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

}  // namespace

bool PathExists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ReadBytes(const std::string& path, std::string& bytes) {
    // bytes is cleared first, so a file that cannot be opened leaves it empty. A failed read stops
    // the loop and keeps what was read so far.
    bytes.clear();
    // Opening with every share mode lets the file be read while another process still has it open
    // for writing or deleting.
    Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsSet()) return false;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read) bytes.append(buffer, read);
    return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file. Empty bytes skip WriteFile and leave an empty
    // file.
    Handle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsSet()) return false;
    DWORD written = 0;
    return bytes.empty() ||
           (WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
            written == bytes.size());
}

bool MakeFolder(const std::string& path) {
    // A folder that already exists counts as made.
    return CreateDirectoryW(Wide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool CopyOneFile(const std::string& from, const std::string& to) {
    // FALSE lets the copy replace an existing file.
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != 0;
}

bool DeleteTree(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    // A path that does not exist counts as removed.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    const std::wstring wide = Wide(path);
    // Read-only is cleared first because DeleteFileW and RemoveDirectoryW refuse a read-only
    // entry.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(wide.c_str()) != 0;
    // A reparse point is removed without being listed, so the delete never reaches into the folder
    // it points to.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((wide + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // Each child is removed by recursion without checking the result. A child left
                // behind makes the final RemoveDirectoryW fail, and that is what the caller sees.
                if (name != L"." && name != L"..") DeleteTree(JoinPath(path, Utf8(name)));
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
    }
    return RemoveDirectoryW(wide.c_str()) != 0;
}

std::string TempFolder() {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    std::string folder = Utf8(std::wstring(path, length));
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    // Either slash counts: "C:\a\b.txt" gives "C:\a", and a bare name gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // A backslash is added only when the folder does not end in one. An empty folder returns the
    // name as it is.
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}
