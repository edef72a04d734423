// The system's sources of the Program Files folder: COM and the two shell methods, through the
// bound system functions, whose libraries come from the Windows system folder by full path,
// never by bare name (a "shfolder.dll" planted beside SETUP.EXE must not be loaded and run).
#include "host/systemfunctions_win32.h"
#include "launch/programfilesfolder.h"

namespace {

const int kCsidlProgramFiles = 38;  // CSIDL_PROGRAM_FILES
const unsigned kPathBuffer = 260;   // MAX_PATH

int Win32ComInitialize() {
    // S_OK or S_FALSE must be balanced by CoUninitialize; a failure must not be.
    const Ole32Functions* ole = Ole32();
    return ole && SUCCEEDED(ole->CoInitialize(nullptr)) ? 1 : 0;
}

// Called only after a successful CoInitialize, so ole32 is bound.
void Win32ComUninitialize() { Ole32()->CoUninitialize(); }

int Win32ShellSpecialFolder(std::string& folder) {
    const Shell32Functions* shell = Shell32();
    if (!shell) return 0;

    LPITEMIDLIST items = nullptr;
    if (FAILED(shell->SHGetSpecialFolderLocation(nullptr, kCsidlProgramFiles, &items))) return 0;
    char buffer[kPathBuffer] = "";
    int found = shell->SHGetPathFromIDListA(items, buffer) ? 1 : 0;
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(shell->SHGetMalloc(&allocator)) && allocator) {
        allocator->Free(items);
        allocator->Release();
    }
    if (found) folder = buffer;
    return found;
}

int Win32ShFolderPath(std::string& folder) {
    const ShFolderFunctions* shfolder = ShFolder();
    if (!shfolder) return 0;
    char buffer[kPathBuffer] = "";
    if (FAILED(shfolder->SHGetFolderPathA(nullptr, kCsidlProgramFiles, nullptr, 0, buffer)))
        return 0;
    folder = buffer;
    return 1;
}

}  // namespace

ProgramFilesSources PlatformProgramFilesSources() {
    return {Win32ComInitialize, Win32ComUninitialize, Win32ShellSpecialFolder, Win32ShFolderPath,
            ProcessVariable};
}
