// The process entry point of SETUP.EXE (linked with -nostartfiles, so the toolchain's start-up
// object is not). It does what that object did for this program and nothing more:
//
//   - tells msvcrt it runs in a windowed program, and sets the file and commit modes of its
//     streams to their defaults (text, no commit on flush);
//   - has msvcrt build the argument and environment tables (getenv reads the latter);
//   - runs the static constructors (libmingw32's __main, the same runner as before);
//   - calls WinMain with the module, the command line after the program's name and the show
//     state the parent asked for, and ends through exit(), which runs the atexit functions and
//     closes msvcrt's streams.
//
// What the start-up object did besides is not needed here: the program has no thread-local
// variables (no TLS directory or callbacks), imports no data that would need run-time pseudo
// relocations (the link forbids them), does no floating point (the FPU stays as Windows sets
// it up; no math error hook), and installs no signal handlers (the unhandled-exception filter
// only passed crashes on to the previous one). Its invalid-parameter handler never reached
// msvcrt: the import library's _set_invalid_parameter_handler only keeps it in a variable.
#include <cstdlib>

#include "host/windows_include.h"

extern "C" {

// msvcrt's start-up interface, as its import library names it.
struct MsvcrtStartupInfo {
    int newMode;  // _set_new_mode's value: 0, malloc never calls the new handler
};
__declspec(dllimport) int __cdecl __getmainargs(int* count, char*** arguments, char*** environment,
                                                int expandWildcards, MsvcrtStartupInfo* info);
__declspec(dllimport) void __cdecl __set_app_type(int type);
__declspec(dllimport) int* __cdecl __p__fmode();
__declspec(dllimport) int* __cdecl __p__commode();
__declspec(dllimport) char** __cdecl __p__acmdln();

void __cdecl __main();  // libmingw32: runs the static constructors, registers the destructors

// The C library's atexit for a program linked to msvcrt: an entry of the table that exit()
// runs (msvcrt exports no atexit for programs; the start-up object used to supply this one).
int __cdecl atexit(void(__cdecl* function)()) {
    return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1;
}

}  // extern "C"

namespace {

const int kGuiApplication = 2;  // msvcrt's _GUI_APP: its fatal errors go to a message box

// The command line after the program's name (quoted or not) and the blanks that follow it:
// every byte up to and including the space counts as a blank, and a blank inside double quotes
// belongs to the name. The bytes are compared unsigned, so a letter of the ANSI code page above
// 127 (an accented letter in a folder name or an argument) is never taken for a blank.
char* CommandLineAfterProgramName(char* text) {
    if (!text) return text;
    unsigned char* at = reinterpret_cast<unsigned char*>(text);
    bool quoted = false;
    while (*at > ' ' || (*at && quoted)) {
        if (*at == '"') quoted = !quoted;
        ++at;
    }
    while (*at && *at <= ' ') ++at;
    return reinterpret_cast<char*>(at);
}

}  // namespace

#if defined(__i386__)
// 32-bit Windows calls the entry point with a stack aligned to 4 bytes only.
#define LAUNCH_ENTRY_ALIGNMENT __attribute__((force_align_arg_pointer))
#else
#define LAUNCH_ENTRY_ALIGNMENT
#endif

// The name the linker gives a windowed program's entry point by default.
extern "C" LAUNCH_ENTRY_ALIGNMENT int WinMainCRTStartup() {
    __set_app_type(kGuiApplication);
    *__p__fmode() = 0;
    *__p__commode() = 0;

    int count = 0;
    char** arguments = nullptr;
    char** environment = nullptr;
    MsvcrtStartupInfo info = {0};
    __getmainargs(&count, &arguments, &environment, 0, &info);

    __main();

    STARTUPINFOA startup = {};
    GetStartupInfoA(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;

    std::exit(WinMain(GetModuleHandleA(nullptr), nullptr,
                      CommandLineAfterProgramName(*__p__acmdln()), show));
}
