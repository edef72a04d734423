/*
 * Starts a program in the way ProgramStart::as chooses and hands back its process handle.
 * WaitForProgram then waits on that handle with a time limit. StartProgram first builds a Unicode
 * environment block from the field test's own variables plus the extras. It then makes a hidden
 * window-station desktop, asks FindLimitedToken for a token, or starts the program directly. Every
 * route records the failing call's name and error in StartedProgram.
 */
#include "fieldtest/process_win32.h"

#include <cwctype>

#include "fieldtest/limitedtoken_win32.h"
#include "fieldtest/widetext_win32.h"

namespace {

// The field test's environment with `extra` set, as a block for CreateProcessW.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::wstring> entries;
    wchar_t* strings = GetEnvironmentStringsW();
    // The block is NUL-separated entries ended by an empty one, so the walk steps past each
    // entry's own NUL and stops at the empty string.
    for (const wchar_t* entry = strings; entry && *entry; entry += wcslen(entry) + 1)
        entries.push_back(entry);
    if (strings) FreeEnvironmentStringsW(strings);
    for (const auto& variable : extra) {
        const std::wstring name = Wide(variable.first);
        for (auto it = entries.begin(); it != entries.end();) {
            // The match ignores case and needs '=' right after the name, so setting PATH drops
            // "Path=..." but keeps "PATHEXT=...".
            const bool same = it->size() > name.size() && (*it)[name.size()] == L'=' &&
                              _wcsnicmp(it->c_str(), name.c_str(), name.size()) == 0;
            it = same ? entries.erase(it) : it + 1;
        }
        entries.push_back(name + L"=" + Wide(variable.second));
    }
    std::wstring block;
    for (const std::wstring& entry : entries) block += entry + L'\0';
    // Each entry carries its own NUL; this one ends the whole block.
    return block + L'\0';
}

// A window station without WSF_VISIBLE and a desktop in it; answers "Station\Desktop".
bool HiddenDesktop(std::wstring& name, std::string& failure) {
    static const wchar_t kStation[] = L"FieldTestStation";
    HWINSTA original = GetProcessWindowStation();
    // With flags 0, a station of this name that already exists is opened rather than refused, so a
    // second hidden start in one run reuses it.
    HWINSTA station = CreateWindowStationW(kStation, 0, WINSTA_ALL_ACCESS, nullptr);
    // CreateDesktopW creates the desktop in the process's current window station, so the station
    // is switched to before it and back after.
    if (!station || !SetProcessWindowStation(station)) {
        failure = "CreateWindowStationW: " + ErrorText(GetLastError());
        return false;
    }
    HDESK desktop = CreateDesktopW(L"Hidden", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    // The error is taken before SetProcessWindowStation can overwrite it.
    const DWORD error = GetLastError();
    SetProcessWindowStation(original);
    if (!desktop) {
        failure = "CreateDesktopW: " + ErrorText(error);
        return false;
    }
    // Both stay open for the rest of the field test: the program started there needs them.
    name = std::wstring(kStation) + L"\\Hidden";
    return true;
}

typedef BOOL(WINAPI* CreateProcessWithTokenWFunction)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD,
                                                       LPVOID, LPCWSTR, LPSTARTUPINFOW,
                                                       LPPROCESS_INFORMATION);

}  // namespace

void StartProgram(const ProgramStart& start, StartedProgram& started) {
    std::wstring commandLine = Wide(start.commandLine);
    const std::wstring folder = Wide(start.folder);
    const std::wstring environment = EnvironmentBlock(start.environment);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    void* block = const_cast<wchar_t*>(environment.c_str());
    const wchar_t* currentFolder = folder.empty() ? nullptr : folder.c_str();
    BOOL done = FALSE;
    std::string call = "CreateProcessW";
    std::wstring desktop;
    if (start.as == StartAs::HiddenStation) {
        if (!HiddenDesktop(desktop, started.failure)) {
            started.error = GetLastError();
            return;
        }
        // lpDesktop takes "Station\Desktop"; `desktop` keeps the text alive until CreateProcessW
        // has run.
        startup.lpDesktop = &desktop[0];
        done = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, flags, block,
                              currentFolder, &startup, &process);
    } else if (start.as == StartAs::LimitedToken) {
        LimitedToken limited;
        FindLimitedToken(limited);
        // No call was made here, so started.error stays 0 and only the failure text is set.
        if (!limited.token.IsSet()) {
            started.failure = "no limited token: " + limited.failure;
            return;
        }
        if (limited.shell) {
            call = "CreateProcessWithTokenW";
            HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
            // CreateProcessWithTokenW is looked up at run time; if advapi32 is not loaded or lacks
            // the export, done stays false and the failure names this call.
            auto withToken = reinterpret_cast<CreateProcessWithTokenWFunction>(reinterpret_cast<void*>(
                advapi ? GetProcAddress(advapi, "CreateProcessWithTokenW") : nullptr));
            done = withToken && withToken(limited.token.Get(), 0, nullptr, &commandLine[0], flags,
                                          block, currentFolder, &startup, &process);
        } else {
            call = "CreateProcessAsUserW";
            done = CreateProcessAsUserW(limited.token.Get(), nullptr, &commandLine[0], nullptr,
                                        nullptr, FALSE, flags, block, currentFolder, &startup,
                                        &process);
        }
    } else {
        done = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, flags, block,
                              currentFolder, &startup, &process);
    }
    if (!done) {
        started.error = GetLastError();
        started.failure = call + ": " + ErrorText(started.error);
        return;
    }
    // The thread handle is not needed; the process handle passes to started.process, whose IsSet()
    // then marks the start as made.
    CloseHandle(process.hThread);
    started.process.Attach(process.hProcess);
}

ProgramEnd WaitForProgram(const Handle& process, DWORD milliseconds) {
    ProgramEnd end;
    // Any result but WAIT_OBJECT_0, a timeout or a failed wait, ends the program; the second wait
    // gives the termination up to 5 s, and ended stays false with exitCode 0.
    if (WaitForSingleObject(process.Get(), milliseconds) != WAIT_OBJECT_0) {
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), 5000);
        return end;
    }
    end.ended = true;
    GetExitCodeProcess(process.Get(), &end.exitCode);
    return end;
}

std::string CommandLineOf(const std::string& program, const std::string& arguments) {
    // "C:\a b\SETUP.EXE" with "/q" gives "\"C:\a b\SETUP.EXE\" /q"; the arguments are appended
    // exactly as given.
    return "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
}
