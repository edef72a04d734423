// Test child for the end-to-end tests: records what it was given - its command line, current
// folder (as given and in long form), the show state and flags of its STARTUPINFO, chosen
// environment variables - then sleeps and exits as its arguments say.
//   CHILD.EXE record=FILE [sleep=MS] [exit=CODE] [env=NAME,NAME...] [load=DLL]
// load=DLL loads a library by its bare name, the way an unsafe program would: the tests use it
// to show that a library planted in the kit folder is really picked up by such a load.
// FILE is taken relative to the folder named by the variable LAUNCH_E2E_KIT (the test's kit
// folder), or else to the current folder, so the record lands in the kit whatever folder the
// child lies in and whatever its current folder is. "ended" is appended after the sleep, so a
// test can tell a child that was still running when the utility exited.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Argument(const std::string& commandLine, const char* name) {
    std::string key = std::string(" ") + name + "=";
    std::size_t at = commandLine.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    std::size_t end = commandLine.find(' ', at);
    return commandLine.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string RecordFolder() {
    char folder[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("LAUNCH_E2E_KIT", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "";
    std::string text(folder, length);
    if (text.back() != '\\') text += '\\';
    return text;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::string commandLine = GetCommandLineA();
    std::string record = Argument(commandLine, "record");
    DWORD sleepMs = DWORD(std::strtoul(Argument(commandLine, "sleep").c_str(), nullptr, 10));
    UINT exitCode = UINT(std::strtoul(Argument(commandLine, "exit").c_str(), nullptr, 10));
    std::string names = Argument(commandLine, "env");

    std::string path = record.empty() ? "" : RecordFolder() + record;
    if (!path.empty()) {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out) {
            STARTUPINFOA startup;
            std::memset(&startup, 0, sizeof(startup));
            startup.cb = sizeof(startup);
            GetStartupInfoA(&startup);
            char folder[MAX_PATH] = "";
            GetCurrentDirectoryA(MAX_PATH, folder);
            std::fprintf(out, "cmdline=%s\n", commandLine.c_str());
            std::fprintf(out, "cwd=%s\n", folder);
            // The long form too, so a test can tell that a short-form folder is the kit's.
            char longFolder[MAX_PATH] = "";
            GetLongPathNameA(folder, longFolder, MAX_PATH);
            std::fprintf(out, "cwdlong=%s\n", longFolder);
            std::fprintf(out, "show=%u\n", unsigned(startup.wShowWindow));
            std::fprintf(out, "flags=%lu\n", static_cast<unsigned long>(startup.dwFlags));
            std::size_t start = 0;
            while (start < names.size()) {
                std::size_t comma = names.find(',', start);
                std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                char value[4096];
                DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof(value));
                std::fprintf(out, "env:%s=%s\n", name.c_str(), length && length < sizeof(value) ? value : "");
                start = comma == std::string::npos ? names.size() : comma + 1;
            }
            std::fclose(out);
        }
    }
    std::string library = Argument(commandLine, "load");
    if (!library.empty()) LoadLibraryA(library.c_str());
    if (sleepMs) Sleep(sleepMs);
    if (!path.empty()) {
        FILE* out = std::fopen(path.c_str(), "ab");
        if (out) {
            std::fprintf(out, "ended=1\n");
            std::fclose(out);
        }
    }
    return int(exitCode);
}
