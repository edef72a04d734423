// Benchmark child: appends to FILE (relative to its own folder) one line with the time it
// started and the time it was about to return, both as 100 ns units of the system clock
// (GetSystemTimePreciseAsFileTime, the host's CLOCK_REALTIME under Wine, so the host can
// compare them with its own clock), then sleeps as asked and exits.
//   STAMPCHILD.EXE FILE [SLEEP_MS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

unsigned long long Now() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const unsigned long long started = Now();
    char name[MAX_PATH] = "";
    unsigned long sleepMs = 0;
    std::sscanf(commandLine, "%259s %lu", name, &sleepMs);

    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    while (length && path[length - 1] != '\\') --length;
    path[length] = '\0';
    if (std::strlen(path) + std::strlen(name) >= MAX_PATH) return 2;
    std::strcat(path, name);

    if (sleepMs) Sleep(sleepMs);
    FILE* out = std::fopen(path, "ab");
    if (!out) return 3;
    std::fprintf(out, "%llu %llu\n", started, Now());
    std::fclose(out);
    return 0;
}
