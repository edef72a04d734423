// Test helper: waits for a top-level window with the given title (a message box), records its
// title and text into a file, and closes it as a click on OK would. RECORD is taken relative to
// the current folder. With PROBE, a command line, that program is started once the box is up
// and waited for before the box is closed: it sees the run as it stands while the box shows.
//   CLOSEBOX.EXE "TITLE" RECORD TIMEOUT_MS ["PROBE"]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Splits the command line into at most `most` arguments; a quoted argument may hold blanks.
int SplitArguments(const char* line, std::string* out, int most) {
    int count = 0;
    while (*line && count < most) {
        while (*line == ' ') ++line;
        if (!*line) break;
        std::string& argument = out[count++];
        if (*line == '"') {
            ++line;
            while (*line && *line != '"') argument += *line++;
            if (*line) ++line;
        } else {
            while (*line && *line != ' ') argument += *line++;
        }
    }
    return count;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::string arguments[5];
    if (SplitArguments(GetCommandLineA(), arguments, 5) < 4) return 2;
    const std::string& title = arguments[1];
    const std::string& record = arguments[2];
    DWORD timeout = DWORD(std::strtoul(arguments[3].c_str(), nullptr, 10));

    for (DWORD waited = 0; waited < timeout; waited += 50) {
        HWND box = FindWindowA(nullptr, title.c_str());
        if (box) {
            char text[1024] = "";
            GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));  // the box's static text control
            FILE* out = std::fopen(record.c_str(), "wb");
            if (out) {
                std::fprintf(out, "title=%s\ntext=%s\n", title.c_str(), text);
                std::fclose(out);
            }
            if (!arguments[4].empty()) {
                STARTUPINFOA startup = {};
                startup.cb = sizeof startup;
                PROCESS_INFORMATION process = {};
                if (CreateProcessA(nullptr, &arguments[4][0], nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process)) {
                    WaitForSingleObject(process.hProcess, timeout);
                    CloseHandle(process.hProcess);
                    CloseHandle(process.hThread);
                }
            }
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(50);
    }
    return 1;
}
