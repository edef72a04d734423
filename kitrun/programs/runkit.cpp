// kitrun's starter inside Wine: starts a kit's utility, follows it and every process it starts
// as their debugger, and records what a kit author wants to know of the run in a text file.
// Wine's Unix exit status keeps only 8 bits of a Windows exit code, so the codes are read here,
// inside Wine, and written out in full.
//
//   RUNKIT.EXE RECORD BOXES SHOTS TIMEOUT_MS LIMITED COMMAND-LINE...
//
// RECORD   the record file (a Windows path).
// BOXES    what to do with a message box of the run: "ok" presses its OK button, "close" closes
//          it as its title bar's close button does, "leave" records it and closes it too, so
//          that the run can end, and marks it as left open.
// SHOTS    a folder for a BMP picture of each box (made active first, as a box in front of the
//          user is), or "-" for none.
// LIMITED  "1": start the command with the limited token linked to ours, as an administrator
//          who has not elevated starts programs under UAC; "0": with our own token.
//
// Record lines (key=value; later values follow the first '='):
//   token=own|limited            the token the command was started with
//   elevation=default|full|limited  that token's elevation type, as the started process has it
//   process=PID;PARENT;EXIT;IMAGE every process of the run, as it ended (EXIT -1: still running)
//   box=PID<TAB>TITLE<TAB>TEXT<TAB>SHOT<TAB>ACTION   TITLE and TEXT in UTF-8
//   crash=PID;CODE               an exception no handler took (the process ended of it)
//   timeout=1                    the utility had not ended within TIMEOUT_MS and was ended
//   exit=CODE                    the utility's exit code
//   error=TEXT                   the command could not be started
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kitrun/programs/linkedtoken.h"

namespace {

struct Process {
    DWORD parent = 0;
    std::string image;
    long long exitCode = -1;
    HANDLE handle = nullptr;  // the debugger's handle, valid until the process's exit event
};

// Takes the next argument off the command line: a quoted one may hold blanks.
std::string NextArgument(const char*& line) {
    while (*line == ' ' || *line == '\t') ++line;
    std::string argument;
    if (*line == '"') {
        ++line;
        while (*line && *line != '"') argument += *line++;
        if (*line) ++line;
    } else {
        while (*line && *line != ' ' && *line != '\t') argument += *line++;
    }
    return argument;
}

DWORD ParentOf(DWORD pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof(entry);
    DWORD parent = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == pid) {
            parent = entry.th32ParentProcessID;
            break;
        }
    CloseHandle(snapshot);
    return parent;
}

std::string ImageOf(HANDLE process) {
    char path[MAX_PATH * 2] = "";
    DWORD size = sizeof(path);
    typedef BOOL(WINAPI * QueryImage)(HANDLE, DWORD, LPSTR, PDWORD);
    static QueryImage query = reinterpret_cast<QueryImage>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA")));
    if (query && query(process, 0, path, &size)) return path;
    return std::string();
}

// One line of a box for the record: tabs and line breaks would break the record's form.
std::string Flat(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// A window's text in UTF-8, as the user reads it: read in UTF-16, it does not depend on the
// ANSI code page of the run's locale (a box in Russian, or German quotation marks in code page 1252).
std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    out.resize(size_t(size) - 1);
    return out;
}

// The window as it is drawn now, as a 24-bit BMP file.
bool SaveWindowPicture(HWND window, const std::string& path) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    HDC source = GetWindowDC(window);
    if (!source) return false;
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap && memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        const DWORD stride = (DWORD(width) * 3 + 3) & ~3u;
        const DWORD imageSize = stride * DWORD(height);
        // The window's own surface first; where a driver gives nothing there (all black), the
        // screen under the window.
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        GdiFlush();
        const unsigned char* pixel = static_cast<const unsigned char*>(bits);
        bool blank = true;
        for (DWORD i = 0; i < imageSize && blank; ++i) blank = pixel[i] == 0;
        if (blank) {
            HDC screen = GetDC(nullptr);
            BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
            GdiFlush();
            ReleaseDC(nullptr, screen);
        }
        SelectObject(memory, old);
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
        file.bfSize = file.bfOffBits + imageSize;
        info.bmiHeader.biSizeImage = imageSize;
        if (FILE* out = std::fopen(path.c_str(), "wb")) {
            saved = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                    std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
                    std::fwrite(bits, 1, imageSize, out) == imageSize;
            saved = std::fclose(out) == 0 && saved;
        }
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(window, source);
    return saved;
}

// Draws a box as the active window it is on a user's screen. The box is already the foreground
// window here, but Wine draws its title bar in the inactive colours: no window manager runs on
// the Xvfb display to give Wine's desktop window the keyboard focus. WM_NCACTIVATE is what
// Windows sends a window when it becomes active; the box's frame, title bar included, is drawn
// again with it (the message is sent, so it is drawn on return).
void ShowActive(HWND box) {
    SetForegroundWindow(box);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(box, WM_NCACTIVATE, TRUE, 0, SMTO_ABORTIFHUNG, 2000, &result);
    RedrawWindow(box, nullptr, nullptr,
                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

struct BoxSearch {
    const std::map<DWORD, Process>* processes;
    std::vector<HWND> boxes;
};

// A dialog box (a message box is one) shown by a process of the run.
BOOL CALLBACK CollectBox(HWND window, LPARAM parameter) {
    BoxSearch& search = *reinterpret_cast<BoxSearch*>(parameter);
    char className[16] = "";
    GetClassNameA(window, className, sizeof(className));
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (std::string(className) == "#32770" && IsWindowVisible(window) &&
        search.processes->count(pid))
        search.boxes.push_back(window);
    return TRUE;
}

class Run {
public:
    Run(std::FILE* record, std::string boxes, std::string shots)
        : record_(record), boxAction_(std::move(boxes)), shots_(std::move(shots)) {}

    // Follows the run until the utility ends or the time is up.
    void Follow(HANDLE utility, DWORD utilityPid, DWORD timeoutMs) {
        const DWORD started = GetTickCount();
        bool ended = false;
        DWORD endedAt = 0;
        // Wine may wake the utility from its wait on the launched program before the debugger
        // has that program's exit event: after the utility's own exit the events of its
        // children are still taken, for a few seconds at most.
        while (!ended || (ChildRunning(utilityPid) && GetTickCount() - endedAt < 5000)) {
            DEBUG_EVENT event;
            if (!WaitForDebugEvent(&event, 50)) {
                if (ended) continue;
                HandleBoxes();
                if (GetTickCount() - started > timeoutMs) {
                    std::fprintf(record_, "timeout=1\n");
                    TerminateProcess(utility, 0xEEEE);
                    timeoutMs = 0xFFFFFFFF;  // the exit event follows
                }
                continue;
            }
            DWORD status = DBG_CONTINUE;
            switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT: {
                if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
                Process& process = processes_[event.dwProcessId];
                process.parent = ParentOf(event.dwProcessId);
                process.image = ImageOf(event.u.CreateProcessInfo.hProcess);
                process.handle = event.u.CreateProcessInfo.hProcess;
                order_.push_back(event.dwProcessId);
                break;
            }
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
                break;
            case EXCEPTION_DEBUG_EVENT: {
                const EXCEPTION_RECORD& exception = event.u.Exception.ExceptionRecord;
                if (exception.ExceptionCode == EXCEPTION_BREAKPOINT &&
                    !seenBreakpoint_.count(event.dwProcessId)) {
                    seenBreakpoint_.insert(event.dwProcessId);  // the loader's first breakpoint
                    break;
                }
                if (!event.u.Exception.dwFirstChance)
                    std::fprintf(record_, "crash=%lu;%lu\n", event.dwProcessId,
                                 static_cast<unsigned long>(exception.ExceptionCode));
                status = DBG_EXCEPTION_NOT_HANDLED;
                break;
            }
            case EXIT_PROCESS_DEBUG_EVENT:
                processes_[event.dwProcessId].exitCode = event.u.ExitProcess.dwExitCode;
                processes_[event.dwProcessId].handle = nullptr;
                if (event.dwProcessId == utilityPid && !ended) {
                    ended = true;
                    endedAt = GetTickCount();
                }
                break;
            default:
                break;
            }
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        }
        for (DWORD pid : order_) {
            Process& process = processes_[pid];
            DWORD code = 0;
            if (process.exitCode < 0 && process.handle && GetExitCodeProcess(process.handle, &code) &&
                code != STILL_ACTIVE)
                process.exitCode = code;
            std::fprintf(record_, "process=%lu;%lu;%lld;%s\n", pid, process.parent, process.exitCode,
                         process.image.c_str());
        }
    }

private:
    bool ChildRunning(DWORD utilityPid) const {
        for (const auto& entry : processes_)
            if (entry.second.parent == utilityPid && entry.second.exitCode < 0) return true;
        return false;
    }

    void HandleBoxes() {
        BoxSearch search;
        search.processes = &processes_;
        EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
        for (HWND box : search.boxes) {
            // A box is drawn a moment after it appears: it is recorded once it has been seen
            // on a few polls in a row.
            if (++seen_[box] < 6 || handled_.count(box)) continue;
            handled_.insert(box);
            wchar_t title[512] = L"", text[2048] = L"";
            GetWindowTextW(box, title, 512);
            GetDlgItemTextW(box, 0xFFFF, text, 2048);  // the box's static text
            DWORD pid = 0;
            GetWindowThreadProcessId(box, &pid);
            std::string shot = "-";
            if (shots_ != "-") {
                ShowActive(box);
                const std::string path = shots_ + "\\box" + std::to_string(handled_.size()) + ".bmp";
                if (SaveWindowPicture(box, path)) shot = path;
            }
            std::string action = boxAction_;
            if (boxAction_ == "ok") {
                HWND button = GetDlgItem(box, IDOK);
                if (button) PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(button));
                else action = "ok-missing";
            } else {
                PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            std::fprintf(record_, "box=%lu\t%s\t%s\t%s\t%s\n", pid, Flat(Utf8(title)).c_str(),
                         Flat(Utf8(text)).c_str(), shot.c_str(), action.c_str());
            std::fflush(record_);
        }
    }

    std::FILE* record_;
    std::string boxAction_, shots_;
    std::map<DWORD, Process> processes_;
    std::vector<DWORD> order_;
    std::set<DWORD> seenBreakpoint_;
    std::map<HWND, int> seen_;
    std::set<HWND> handled_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const char* line = GetCommandLineA();
    NextArgument(line);  // our own name
    const std::string recordPath = NextArgument(line);
    const std::string boxes = NextArgument(line);
    const std::string shots = NextArgument(line);
    const DWORD timeoutMs = DWORD(std::strtoul(NextArgument(line).c_str(), nullptr, 10));
    const bool limited = NextArgument(line) == "1";
    while (*line == ' ' || *line == '\t') ++line;
    std::string command = line;
    if (recordPath.empty() || command.empty()) return 2;

    std::FILE* record = std::fopen(recordPath.c_str(), "w");
    if (!record) return 3;
    // Processes of the run that outlive the utility (an installer's server) are left running
    // when we end, not ended with us.
    DebugSetProcessKillOnExit(FALSE);

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::vector<char> commandLine(command.begin(), command.end());
    commandLine.push_back('\0');
    BOOL started;
    if (limited) {
        LinkedTokenFailure why;
        HANDLE token = LimitedLinkedToken(why);
        if (!token) {
            std::fprintf(record, "error=no limited token: %s %lu\n", why.call, why.error);
            std::fclose(record);
            return 4;
        }
        std::fprintf(record, "token=limited\n");
        started = CreateProcessAsUserA(token, nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                       DEBUG_PROCESS, nullptr, nullptr, &startup, &info);
        CloseHandle(token);
    } else {
        std::fprintf(record, "token=own\n");
        started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DEBUG_PROCESS,
                                 nullptr, nullptr, &startup, &info);
    }
    if (!started) {
        std::fprintf(record, "error=CreateProcess %lu\n", GetLastError());
        std::fclose(record);
        return 5;
    }
    HANDLE token = nullptr;
    if (OpenProcessToken(info.hProcess, TOKEN_QUERY, &token)) {
        TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
        DWORD size = 0;
        if (GetTokenInformation(token, TokenElevationType, &type, sizeof(type), &size))
            std::fprintf(record, "elevation=%s\n", type == TokenElevationTypeFull      ? "full"
                                                   : type == TokenElevationTypeLimited ? "limited"
                                                                                       : "default");
        CloseHandle(token);
    }
    Run run(record, boxes, shots);
    run.Follow(info.hProcess, info.dwProcessId, timeoutMs);
    DWORD exitCode = 0;
    GetExitCodeProcess(info.hProcess, &exitCode);
    std::fprintf(record, "exit=%lu\n", exitCode);
    std::fclose(record);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 0;
}
