#include "identity/kitfolderfiles.h"

#include "host/windows_include.h"

std::string KitFolderFiles::HostPath(const char* name) const { return folder_ + name; }

// Windows refuses to rename a folder in which a file is open, Wine does not; a folder handle
// that does not share delete stops a rename on both (a sharing violation), so no other folder
// can take the kit's place under its name while the run reads it by that name.
void KitFolderFiles::HoldFolder() {
    if (folderHandle_) return;
    std::string folder = folder_;
    if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();  // "C:\" stays whole
    HANDLE handle = CreateFileA(folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) folderHandle_ = handle;
}

KitFolderFiles::~KitFolderFiles() {
    if (folderHandle_) CloseHandle(folderHandle_);
}
