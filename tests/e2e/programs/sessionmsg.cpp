// Test helper: finds the top-level window of a class and sends it WM_QUERYENDSESSION, then
// WM_ENDSESSION with the given first parameter (0: the session end was cancelled), as Windows
// does, and records the answers into a file (RECORD is taken relative to the current folder).
//   SESSIONMSG.EXE CLASS RECORD ENDSESSION_WPARAM TIMEOUT_MS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    char className[256] = "", record[MAX_PATH] = "";
    unsigned long endParameter = 0, timeout = 0;
    if (std::sscanf(commandLine, "%255s %259s %lu %lu", className, record, &endParameter,
                    &timeout) != 4)
        return 2;

    for (unsigned long waited = 0; waited < timeout; waited += 50) {
        HWND window = FindWindowA(className, nullptr);
        if (window) {
            DWORD_PTR query = 0, end = 0;
            LRESULT sentQuery = SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0,
                                                    SMTO_ABORTIFHUNG, 10000, &query);
            LRESULT sentEnd = SendMessageTimeoutA(window, WM_ENDSESSION, endParameter, 0,
                                                  SMTO_ABORTIFHUNG, 10000, &end);
            FILE* out = std::fopen(record, "wb");
            if (out) {
                std::fprintf(out, "sent=%d\nquery=%lu\nend=%lu\n", sentQuery && sentEnd ? 1 : 0,
                             static_cast<unsigned long>(query), static_cast<unsigned long>(end));
                std::fclose(out);
            }
            return 0;
        }
        Sleep(50);
    }
    return 1;
}
