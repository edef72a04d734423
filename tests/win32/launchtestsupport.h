// Support for the tests of the launch path: the test program doubles as the child process it
// launches (started with --as-child, it sleeps and exits before any test runs), and a run log
// in a temporary file that a test reads back.
#ifndef TESTS_WIN32_LAUNCHTESTSUPPORT_H
#define TESTS_WIN32_LAUNCHTESTSUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/windows_include.h"
#include "launch/runlog.h"

// Runs before main: a copy started as a child sleeps for "sleep=MS", or, with "until=PATH" (the
// rest of the line), waits until that file exists (a minute at most, so that it never outlives
// a failed test for long); then creates the file named by "mark=PATH" (the rest of the line)
// when given, and exits with "exit=N".
inline bool RunAsChildIfAsked() {
    const char* line = GetCommandLineA();
    if (!std::strstr(line, " --as-child ")) return false;
    const char* sleep = std::strstr(line, "sleep=");
    const char* exit = std::strstr(line, "exit=");
    const char* mark = std::strstr(line, "mark=");
    const char* until = std::strstr(line, "until=");
    if (sleep) Sleep(DWORD(std::strtoul(sleep + 6, nullptr, 10)));
    for (int waited = 0; until && waited < 60000; waited += 10) {
        if (GetFileAttributesA(until + 6) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(10);
    }
    if (mark) {
        if (std::FILE* out = std::fopen(mark + 5, "wb")) std::fclose(out);
    }
    ExitProcess(exit ? UINT(std::strtoul(exit + 5, nullptr, 10)) : 0);
    return true;
}
inline const bool g_ranAsChild = RunAsChildIfAsked();

// A command line that starts this program as a child.
inline std::string ChildCommand(unsigned long sleepMs, unsigned long exitCode,
                                const std::string& markPath = "") {
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = "\"" + std::string(self, length) + "\" --as-child sleep=" +
                          std::to_string(sleepMs) + " exit=" + std::to_string(exitCode);
    if (!markPath.empty()) command += " mark=" + markPath;
    return command;
}

// A command line that starts this program as a child that runs until the file exists.
inline std::string ChildCommandUntil(const std::string& releasePath, unsigned long exitCode) {
    return ChildCommand(0, exitCode) + " until=" + releasePath;
}

// A path in the temporary folder, with no file there yet.
inline std::string FreshTempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + name;
    DeleteFileA(path.c_str());
    return path;
}

inline bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A run log on a fresh temporary file.
class TempLog {
public:
    explicit TempLog(const char* name) {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        path_ = std::string(folder) + name;
        DeleteFileA(path_.c_str());
        log_.Open(path_.c_str());
    }
    ~TempLog() {
        log_.Close();
        DeleteFileA(path_.c_str());
    }
    RunLog& Log() { return log_; }
    // Starts the log again, empty.
    void Clear() {
        log_.Close();
        DeleteFileA(path_.c_str());
        log_.Open(path_.c_str());
    }
    // Everything written so far, with CR LF turned into LF.
    std::string Text() {
        log_.Flush();
        std::string text;
        if (std::FILE* in = std::fopen(path_.c_str(), "r")) {  // text mode: CR LF reads as LF
            char buffer[4096];
            std::size_t got;
            while ((got = std::fread(buffer, 1, sizeof(buffer), in)) > 0) text.append(buffer, got);
            std::fclose(in);
        }
        return text;
    }

private:
    std::string path_;
    RunLog log_;
};

#endif
