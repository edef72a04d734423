// The platform seam as kitcheck fills it. SETUP.EXE's code asks the seam about the machine it
// runs on; kitcheck runs that code on a build server to tell what SETUP.EXE will do on a
// machine described by its options, so every answer comes from a KitMachine - the clock, the
// kit's folders as SETUP.EXE would see them, the environment, the code page, the user's
// language, the Windows version - and from the kit's own files, never from the build server.
// Nothing here touches a drive's free space, a process or the user's privileges.
#ifndef KITCHECK_KITPLATFORM_H
#define KITCHECK_KITPLATFORM_H

#include <cstddef>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "host/platform.h"
#include "kitcheck/kitfile.h"
#include "launch/kitformat.h"

// The Windows machine kitcheck answers for.
struct KitMachine {
    std::tm now = CurrentLocalTime();  // what the clock says
    std::string exeName = "SETUP.EXE"; // the utility's file name in the kit
    std::string insdir = "D:\\KIT";    // the kit folder in 8.3 form, without a trailing backslash
    std::string insdirLong = "D:\\KIT";  // the kit folder as the system reports it
    // Environment variables in order; names compare without regard to letter case, and the
    // last of two equal names holds. A name not listed is not set.
    std::vector<std::pair<std::string, std::string>> environment = DefaultEnvironment();
    int codePage = 1252;           // the ANSI code page
    unsigned userLanguage = 0x0409;  // the user's default language identifier (LANGID)
    unsigned long platformId = 2;  // VER_PLATFORM_WIN32_NT; 1 for the Windows 95 family
    unsigned long version = 0x0A;  // GetVersion's word: major in the low byte, minor above it
    int privileged = 1;            // the service control manager opens with full access
    // The largest INI file read through the seam, in bytes; a larger one reads as missing.
    std::size_t iniSizeLimit = kIniSizeLimit;
    // Where the kit folder lies on the machine kitcheck runs on. Windows paths in the kit
    // folder (insdir or insdirLong) name its files there (FindKitFile); empty: none do.
    std::string hostFolder;

    // The local time now, from the build server's clock: the one default taken from it.
    static std::tm CurrentLocalTime();
    // The standard variables as a 32-bit program on 64-bit Windows sees them when a deployment
    // service starts it: SystemRoot and windir C:\Windows, SystemDrive C:, ProgramFiles and
    // ProgramFiles(x86) C:\Program Files (x86), CommonProgramFiles C:\Program Files
    // (x86)\Common Files, ComSpec C:\Windows\system32\cmd.exe, TEMP and TMP C:\Windows\Temp.
    static std::vector<std::pair<std::string, std::string>> DefaultEnvironment();
};

// Sets or replaces one variable (the name without regard to letter case).
void SetMachineVariable(KitMachine& machine, const std::string& name, const std::string& value);

// Puts the machine's answers in every entry of ThePlatform() (the machine is copied) for the
// guard's life, and the table and machine that were there before back when it ends, so a scope
// is one question about one machine. INI reads go through the portable reader, on the path
// given (a path of the build server), and read the file once: later questions about the same
// path are answered from that reading within the scope. A file that cannot be read, or is not
// a regular file, answers every question with its default. No entry asks the build server:
// it binds no system library and never pauses.
class KitPlatformScope {
public:
    explicit KitPlatformScope(const KitMachine& machine);
    ~KitPlatformScope();
    KitPlatformScope(const KitPlatformScope&) = delete;
    KitPlatformScope& operator=(const KitPlatformScope&) = delete;

private:
    Platform previousTable_;
    KitMachine previousMachine_;
};

// The machine the seam answers for in the innermost KitPlatformScope.
const KitMachine& InstalledKitMachine();

// The object of the checked kit that a Windows path names, found as Windows finds it: the path
// lies in the installed machine's kit folder (its 8.3 or long form, letter case ignored) and
// each name below it matches a name in the host folder without regard to letter case (an
// exact match first: ResolveKitName). True, with its host path and kind, when there is one.
bool FindKitFile(const std::string& windowsPath, std::string& hostPath,
                 KitPathKind* kind = nullptr);

// The translator's finder for a checked kit (a LookupFileFinder): FindKitFile.
bool FindKitLookupFile(const std::string& path, std::string& found);

#endif
