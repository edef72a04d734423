// A stand-in for a DLL that a hostile user plants beside SETUP.EXE, copied there under the name
// of every system library that could be looked for (shfolder.dll, version.dll, user32.dll...).
// Whenever any process loads it, it appends a line to PLANTED.TXT beside itself:
//   <path of the loading process>|<path of this library>
// so a test can tell which program fell into the trap. Its SHGetFolderPathA answers a made-up
// folder, so that a test would also see the planted answer in a check path. It imports
// KERNEL32 alone: planted as user32.dll it must not need the library it stands in for.
#include <windows.h>

namespace {

const char kRecordName[] = "PLANTED.TXT";

// Copies `text` to `end` without passing `limit`; answers the new end.
char* Append(char* end, const char* limit, const char* text) {
    while (*text && end < limit) *end++ = *text++;
    return end;
}

void AppendLoadLine(HINSTANCE self) {
    char process[MAX_PATH], library[MAX_PATH], record[MAX_PATH + sizeof(kRecordName)];
    DWORD processLength = GetModuleFileNameA(nullptr, process, MAX_PATH);
    DWORD libraryLength = GetModuleFileNameA(self, library, MAX_PATH);
    if (!processLength || processLength >= MAX_PATH || !libraryLength || libraryLength >= MAX_PATH)
        return;
    // The record lies in the library's folder.
    DWORD folderLength = libraryLength;
    while (folderLength && library[folderLength - 1] != '\\') --folderLength;
    Append(record, record + folderLength, library);
    *Append(record + folderLength, record + sizeof(record) - 1, kRecordName) = '\0';

    // FILE_APPEND_DATA alone: each write lands at the end, also when two processes append.
    HANDLE file = CreateFileA(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char line[2 * MAX_PATH + 3];
    const char* limit = line + sizeof(line);
    char* end = Append(line, limit, process);
    end = Append(end, limit, "|");
    end = Append(end, limit, library);
    end = Append(end, limit, "\r\n");
    DWORD written = 0;
    WriteFile(file, line, DWORD(end - line), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) AppendLoadLine(instance);
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI SHGetFolderPathA(HWND, int, HANDLE, DWORD, LPSTR path) {
    *Append(path, path + MAX_PATH - 1, "C:\\PLANTED") = '\0';
    return S_OK;
}
