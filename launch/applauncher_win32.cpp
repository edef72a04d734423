// AppLauncher on Windows: CreateProcessA, then polls of the process handle. The handles move
// into owners right after the process is made, so every path out of the launcher closes them.
#include "launch/applauncher.h"

AppLauncher::AppLauncher(const std::string& commandLine) : commandLine_(commandLine) {}

AppLauncher::~AppLauncher() = default;

int AppLauncher::Launch(int showValue, int* status) {
    if (status) *status = -1;
    running_ = 1;
    launched_ = 1;
    if (!CreateChild(showValue)) {
        resultCode_ = GetLastError();
        if (status) *status = int(resultCode_);
        running_ = 0;
        return 0;
    }
    process_.Attach(processInfo_.hProcess);
    thread_.Attach(processInfo_.hThread);
    processInfo_.hProcess = nullptr;
    processInfo_.hThread = nullptr;
    return 1;
}

int AppLauncher::CreateChild(int showValue) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);  // 68
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(showValue);
    if (!consoleTitle_.empty()) startup.lpTitle = &consoleTitle_[0];

    // CreateProcessA may write into the command line, so it gets a private, writable copy.
    std::string commandLine = commandLine_;
    BOOL created = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, creationFlags_,
                                  nullptr,
                                  workingDirectory_.empty() ? nullptr : workingDirectory_.c_str(),
                                  &startup, &processInfo_);
    return created ? 1 : 0;
}

int AppLauncher::Poll(unsigned long* exitCode) {
    if (!launched_) return 0;
    if (running_) {
        if (WaitForSingleObject(process_.Get(), 100) != WAIT_OBJECT_0) return 0;
        DWORD code = 0;
        if (!GetExitCodeProcess(process_.Get(), &code)) return 0;
        // The handle is signalled, so the child has ended even when its exit code happens to
        // be STILL_ACTIVE (259).
        resultCode_ = code;
        process_.Close();
        thread_.Close();
        running_ = 0;
    }
    if (exitCode) *exitCode = resultCode_;
    return 1;
}
