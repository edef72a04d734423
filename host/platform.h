// The platform seam: the few answers of the operating system that tests must be able to
// change (version, privilege, token elevation, desktop visibility, network names, substituted
// drives, free space, locale, code page, clock, module path, temporary folder, the conversion
// of UTF-16 names to the code page, INI reads, environment, the binding of system libraries,
// the installed products, registry values and file versions that check entries look for,
// allocation and thread-creation failure) and the pauses they must be able to see. Every entry is a plain
// function pointer, filled with the Win32 call on Windows and with a settable fake in the
// native build, so a test replaces one entry and sees what the code does with that answer.
#ifndef HOST_PLATFORM_H
#define HOST_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <new>
#include <string>
#include <utility>

// A registry value as the system gives it: its type (REG_SZ 1, REG_EXPAND_SZ 2, REG_DWORD 4,
// REG_QWORD 11, ...) and its bytes.
struct RegistryData {
    unsigned long type = 0;
    std::string bytes;
};

// The registry roots a check may name (HKCR, HKCU, HKLM, HKU).
enum RegistryRoot { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kRegistryRootCount };

// The registry view a check asks for: the one a 32-bit program sees, or the 64-bit one.
enum RegistryView { kRegistryView32 = 0, kRegistryView64 = 1 };

// The seam's entries, each listed once: F(result, name, (parameters)). The struct below, every
// implementation's table (PlatformOf) and anything else that walks the entries are made from
// this list, so an implementation that lacks an entry, or gives it another type, does not build.
#define LAUNCH_PLATFORM_ENTRIES(F)                                                             \
    /* GetVersionExA: returns its result and stores dwPlatformId. */                          \
    F(int, getVersionEx, (unsigned long* platformId))                                          \
    /* GetVersion: the packed version word (major in the low byte, minor in the next). */     \
    F(unsigned long, getVersion, ())                                                           \
    /* 1 when the service control manager opens with full access, else 0. */                  \
    F(int, openServiceManagerFullAccess, ())                                                   \
    /* The process token's TokenElevationType (1 default, 2 full, 3 limited: an             \
       administrator who has not elevated), or 0 where the system has none (before Vista,      \
       the Windows 95 family) or the query fails. */                                           \
    F(int, tokenElevationType, ())                                                             \
    /* 1 when the process's window station is visible (WSF_VISIBLE, or a system without       \
       window stations), 0 for a service's or session 0's, where no box can be seen. */        \
    F(int, windowStationVisible, ())                                                           \
    /* WNetGetUniversalNameA: the UNC form of a path on a mapped network drive stored with    \
       its NUL, and its length; 0 for any other path or on failure. */                         \
    F(unsigned, getUniversalName, (const char* path, char* buffer, unsigned size))             \
    /* QueryDosDeviceA of a drive ("X:"): its first target, such as "\\??\\C:\\Kits" for a   \
       SUBST drive, stored with its NUL, and its length; 0 on failure or where the system    \
       lacks the call. */                                                                      \
    F(unsigned, queryDosDevice, (const char* drive, char* buffer, unsigned size))              \
    /* Free bytes available to the user on the drive whose root is given ("C:\\"). */        \
    F(int, getDiskFreeBytes, (const char* root, std::uint64_t* freeBytes))                     \
    /* GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE): its result and the      \
       text. */                                                                                \
    F(int, getUserDefaultLanguage, (char* buffer, int size))                                   \
    /* IsDBCSLeadByte in the ANSI code page. */                                                \
    F(int, isDbcsLeadByte, (unsigned char byte))                                               \
    /* The local wall-clock time now, as localtime() gives it. Only tm_year, tm_mon,          \
       tm_mday, tm_hour, tm_min and tm_sec are filled by every clock: the test clocks leave    \
       tm_wday, tm_yday and tm_isdst at 0 and may hand out a tm_mday past the end of its month \
       (the date code normalises it as mktime would). No code may read the other fields. */    \
    F(std::tm, localNow, ())                                                                   \
    /* GetModuleFileNameA of the main module: number of characters stored (0 on failure). */ \
    F(unsigned, getModuleFileName, (char* buffer, unsigned size))                              \
    /* GetShortPathNameA: the short form's length, 0 on failure. */                            \
    F(unsigned, getShortPathName, (const char* path, char* buffer, unsigned size))             \
    /* GetModuleFileNameW of the main module: characters stored, 0 where the system has no    \
       wide module path (the Windows 95 family) or the call fails. */                          \
    F(unsigned, getModuleFileNameWide, (char16_t* buffer, unsigned size))                      \
    /* GetShortPathNameW: the short form's length, 0 where the system has none or fails. */    \
    F(unsigned, getShortPathNameWide, (const char16_t* path, char16_t* buffer, unsigned size)) \
    /* GetTempPathW: its length, 0 where the system has none or fails. */                      \
    F(unsigned, getTempPathWide, (char16_t* buffer, unsigned size))                            \
    /* GetTempPathA: its length, 0 on failure. */                                              \
    F(unsigned, getTempPath, (char* buffer, unsigned size))                                    \
    /* WideCharToMultiByte of `length` UTF-16 units into the ANSI code page without           \
       best-fit look-alikes: the number of bytes stored (no NUL is added), with usedDefault    \
       set to 1 when some character has no form of its own and became the default character,  \
       else 0; 0 when the system makes no such conversion (no WC_NO_BEST_FIT_CHARS before      \
       Windows 2000, a UTF-8 code page) or the buffer is too small. */                         \
    F(int, wideToAnsi,                                                                         \
      (const char16_t* text, unsigned length, char* buffer, unsigned size, int* usedDefault))  \
    /* GetPrivateProfileStringA. */                                                            \
    F(unsigned, getProfileString,                                                              \
      (const char* section, const char* key, const char* def, char* buffer, unsigned size,     \
       const char* path))                                                                      \
    /* ExpandEnvironmentStringsA: characters needed including the NUL, 0 on failure. */        \
    F(unsigned, expandEnvironment, (const char* text, char* buffer, unsigned size))            \
    /* Loads a SystemLibrary (host/systemlibraries.h) by its full path and binds the          \
       functions the program takes from it: 1 when all are bound, 0 when the library or one   \
       is missing. */                                                                          \
    F(int, bindSystemLibrary, (int library))                                                   \
    /* MsiQueryProductStateA: 1 when Windows Installer reports the product (a product code   \
       in capitals) installed for this user or the machine (INSTALLSTATE_DEFAULT), else 0; 0   \
       too where msi.dll cannot be bound. */                                                   \
    F(int, msiProductInstalled, (const char* productCode))                                     \
    /* MsiGetProductInfoA(code, "VersionString"): 1 with the text, 0 when there is none. */   \
    F(int, msiProductVersion, (const char* productCode, std::string* version))                 \
    /* RegOpenKeyExA and RegQueryValueExA in the view given: 1 when the key (valueName null)  \
       or the value exists, with the value's type and data; 0 when it does not, or the view    \
       does not exist here (the 64-bit view on 32-bit Windows). root is a RegistryRoot. */     \
    F(int, queryRegistry,                                                                      \
      (int root, const char* key, const char* valueName, int view, RegistryData* data))        \
    /* The file version of a file's version resource (VS_FIXEDFILEINFO's dwFileVersionMS and  \
       dwFileVersionLS, most significant part first): 1 with its four parts; 0 when the file   \
       has none or version.dll cannot be bound. */                                             \
    F(int, fileVersion, (const char* path, std::uint16_t parts[4]))                            \
    /* 0 normally; a test makes heap allocations of the program's objects fail with 1. */     \
    F(int, allocationFails, ())                                                                \
    /* 0 normally; a test makes the agent thread's creation fail with 1. */                    \
    F(int, threadCreationFails, ())                                                            \
    /* Sleep: a fixed pause of the main thread (the agent window's settling pause). */         \
    F(void, pause, (unsigned milliseconds))

// A plain function pointer of the entry's own type, named like it.
#define LAUNCH_PLATFORM_MEMBER(result, name, parameters) result(*name) parameters;
struct Platform {
    LAUNCH_PLATFORM_ENTRIES(LAUNCH_PLATFORM_MEMBER)
};
#undef LAUNCH_PLATFORM_MEMBER

// An implementation's table: Answers names a function (or a function pointer constant) for
// every entry, under the entry's name, e.g. `static constexpr auto getVersion = MyVersion;`.
// One it lacks, or gives another type, stops the build here.
#define LAUNCH_PLATFORM_ANSWER(result, name, parameters) Answers::name,
template <class Answers>
Platform PlatformOf() {
    return Platform{LAUNCH_PLATFORM_ENTRIES(LAUNCH_PLATFORM_ANSWER)};
}
#undef LAUNCH_PLATFORM_ANSWER

// The answers of a machine that is not asked: no elevation type, a visible desktop, no network
// or substituted drive, names in the code page alone (no UTF-16 module path, short path or temporary folder),
// nothing a check entry looks for (no product, registry entry or version resource), and no
// allocation or thread creation that fails. The native fakes and kitcheck's described machine
// both answer so; named like the entries, for their answers to derive from.
struct PlainMachineAnswers {
    static int tokenElevationType() { return 0; }
    static int windowStationVisible() { return 1; }
    static unsigned getUniversalName(const char*, char*, unsigned) { return 0; }
    static unsigned queryDosDevice(const char*, char*, unsigned) { return 0; }
    static unsigned getModuleFileNameWide(char16_t*, unsigned) { return 0; }
    static unsigned getShortPathNameWide(const char16_t*, char16_t*, unsigned) { return 0; }
    static unsigned getTempPathWide(char16_t*, unsigned) { return 0; }
    static int msiProductInstalled(const char*) { return 0; }
    static int msiProductVersion(const char*, std::string*) { return 0; }
    static int queryRegistry(int, const char*, const char*, int, RegistryData*) { return 0; }
    static int fileVersion(const char*, std::uint16_t*) { return 0; }
    static int allocationFails() { return 0; }
    static int threadCreationFails() { return 0; }
};

// The process-wide table. Code calls through it; tests assign its entries.
Platform& ThePlatform();

// The build's own table: the Win32 calls on Windows, the native fakes on Linux.
Platform BuildPlatform();

// Restores every entry to the build's own implementation (tests call it between cases).
void ResetPlatform();

// Allocates an object of the program's own that may be refused: null on failure, never throws.
template <class T, class... Args>
T* NewOrNull(Args&&... args) {
    if (ThePlatform().allocationFails()) return nullptr;
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

#endif
