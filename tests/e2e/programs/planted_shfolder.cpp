// A stand-in "shfolder.dll" that a hostile user could plant beside SETUP.EXE. If any process
// ever loads it, it leaves PLANTED.TXT beside itself; its SHGetFolderPathA answers a made-up
// folder so that a test would also see the planted answer in a check path.
#include <windows.h>

#include <cstdio>
#include <cstring>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH];
        DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
        char* slash = std::strrchr(path, '\\');
        if (length && slash) {
            std::strcpy(slash + 1, "PLANTED.TXT");
            FILE* out = std::fopen(path, "wb");
            if (out) {
                std::fputs("loaded\n", out);
                std::fclose(out);
            }
        }
    }
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI SHGetFolderPathA(HWND, int, HANDLE, DWORD, LPSTR path) {
    std::strcpy(path, "C:\\PLANTED");
    return S_OK;
}
