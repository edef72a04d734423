// Win32 answers of the platform seam: each entry is the system call itself, or the smallest
// wrapper that turns it into the seam's terms.
#include "host/platform.h"

#include "host/dllloader.h"
#include "host/windows_include.h"

// In ntprivutils_win32.cpp: reach ADVAPI32 through the bound system functions.
int Win32OpenServiceManagerFullAccess();
int Win32TokenElevationType();
// In desktop_win32.cpp and universalname_win32.cpp.
int Win32WindowStationVisible();
unsigned Win32GetUniversalName(const char* path, char* buffer, unsigned size);
// In systemfunctions_win32.cpp.
int Win32BindSystemLibrary(int library);
// In detectionqueries_win32.cpp.
int Win32MsiProductInstalled(const char* productCode);
int Win32MsiProductVersion(const char* productCode, std::string* version);
int Win32QueryRegistry(int root, const char* key, const char* valueName, int view,
                       RegistryData* data);
int Win32FileVersion(const char* path, std::uint16_t parts[4]);

namespace {

int Win32GetVersionEx(unsigned long* platformId) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    int ok = GetVersionExA(&info) == 1 ? 1 : 0;
    *platformId = info.dwPlatformId;
    return ok;
}

unsigned long Win32GetVersion() { return GetVersion(); }

// Found at run time: the Windows 95 family has no such call.
unsigned Win32QueryDosDevice(const char* drive, char* buffer, unsigned size) {
    auto query = Kernel32Export<DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD)>("QueryDosDeviceA");
    if (!query || !size || !query(drive, buffer, size)) return 0;
    buffer[size - 1] = '\0';
    unsigned length = 0;
    while (buffer[length]) ++length;  // the first of the targets, each ended by a NUL
    return length;
}

typedef BOOL(WINAPI* GetDiskFreeSpaceExFn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

int Win32GetDiskFreeBytes(const char* root, std::uint64_t* freeBytes) {
    *freeBytes = 0;
    // GetDiskFreeSpaceExA is missing from the first Windows 95 release.
    GetDiskFreeSpaceExFn getFreeEx = Kernel32Export<GetDiskFreeSpaceExFn>("GetDiskFreeSpaceExA");
    if (getFreeEx) {
        ULARGE_INTEGER available, total, totalFree;
        if (getFreeEx(root, &available, &total, &totalFree)) {
            *freeBytes = available.QuadPart;
            return 1;
        }
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return 0;
    *freeBytes = std::uint64_t(sectorsPerCluster) * bytesPerSector * freeClusters;
    return 1;
}

int Win32GetUserDefaultLanguage(char* buffer, int size) {
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, buffer, size);
}

// The lookup file reader asks once or twice for every byte it reads; the answer depends only on
// the ANSI code page, which is fixed for the life of the process, so each byte value is asked
// of the system once (an API call per byte costs far more than the reading itself).
signed char g_leadByte[256];  // 0 not asked yet, 1 a lead byte, -1 not a lead byte

int Win32IsDbcsLeadByte(unsigned char byte) {
    if (!g_leadByte[byte]) g_leadByte[byte] = IsDBCSLeadByte(byte) ? 1 : -1;
    return g_leadByte[byte] > 0 ? 1 : 0;
}

std::tm Win32LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm* local = std::localtime(&now);
    return local ? *local : std::tm{};
}

unsigned Win32GetModuleFileName(char* buffer, unsigned size) {
    return GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, size);
}

unsigned Win32GetShortPathName(const char* path, char* buffer, unsigned size) {
    return GetShortPathNameA(path, buffer, size);
}

// The wide calls are found at run time: the Windows 95 family lacks some of them, and a missing
// import would stop the program from starting there.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 names are Windows' wide strings");

wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

unsigned Win32GetModuleFileNameWide(char16_t* buffer, unsigned size) {
    auto get = Kernel32Export<DWORD(WINAPI*)(HMODULE, LPWSTR, DWORD)>("GetModuleFileNameW");
    return get ? get(nullptr, Wide(buffer), size) : 0;
}

unsigned Win32GetShortPathNameWide(const char16_t* path, char16_t* buffer, unsigned size) {
    auto get = Kernel32Export<DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD)>("GetShortPathNameW");
    return get ? get(Wide(path), Wide(buffer), size) : 0;
}

unsigned Win32GetTempPathWide(char16_t* buffer, unsigned size) {
    auto get = Kernel32Export<DWORD(WINAPI*)(DWORD, LPWSTR)>("GetTempPathW");
    return get ? get(size, Wide(buffer)) : 0;
}

unsigned Win32GetTempPath(char* buffer, unsigned size) { return GetTempPathA(size, buffer); }

int Win32WideToAnsi(const char16_t* text, unsigned length, char* buffer, unsigned size,
                    int* usedDefault) {
    const DWORD kNoBestFitChars = 0x400;  // WC_NO_BEST_FIT_CHARS
    BOOL defaultUsed = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, kNoBestFitChars, Wide(text), int(length), buffer,
                                    int(size), nullptr, &defaultUsed);
    *usedDefault = defaultUsed ? 1 : 0;
    return bytes > 0 ? bytes : 0;
}

unsigned Win32GetProfileString(const char* section, const char* key, const char* def, char* buffer,
                               unsigned size, const char* path) {
    return GetPrivateProfileStringA(section, key, def, buffer, size, path);
}

unsigned Win32ExpandEnvironment(const char* text, char* buffer, unsigned size) {
    return ExpandEnvironmentStringsA(text, buffer, size);
}

int NeverFails() { return 0; }

void Win32Pause(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace

// Each entry's system call, under the entry's name.
struct Win32Answers {
    static constexpr auto getVersionEx = Win32GetVersionEx;
    static constexpr auto getVersion = Win32GetVersion;
    static constexpr auto openServiceManagerFullAccess = Win32OpenServiceManagerFullAccess;
    static constexpr auto tokenElevationType = Win32TokenElevationType;
    static constexpr auto windowStationVisible = Win32WindowStationVisible;
    static constexpr auto getUniversalName = Win32GetUniversalName;
    static constexpr auto queryDosDevice = Win32QueryDosDevice;
    static constexpr auto getDiskFreeBytes = Win32GetDiskFreeBytes;
    static constexpr auto getUserDefaultLanguage = Win32GetUserDefaultLanguage;
    static constexpr auto isDbcsLeadByte = Win32IsDbcsLeadByte;
    static constexpr auto localNow = Win32LocalNow;
    static constexpr auto getModuleFileName = Win32GetModuleFileName;
    static constexpr auto getShortPathName = Win32GetShortPathName;
    static constexpr auto getModuleFileNameWide = Win32GetModuleFileNameWide;
    static constexpr auto getShortPathNameWide = Win32GetShortPathNameWide;
    static constexpr auto getTempPathWide = Win32GetTempPathWide;
    static constexpr auto getTempPath = Win32GetTempPath;
    static constexpr auto wideToAnsi = Win32WideToAnsi;
    static constexpr auto getProfileString = Win32GetProfileString;
    static constexpr auto expandEnvironment = Win32ExpandEnvironment;
    static constexpr auto bindSystemLibrary = Win32BindSystemLibrary;
    static constexpr auto msiProductInstalled = Win32MsiProductInstalled;
    static constexpr auto msiProductVersion = Win32MsiProductVersion;
    static constexpr auto queryRegistry = Win32QueryRegistry;
    static constexpr auto fileVersion = Win32FileVersion;
    static constexpr auto allocationFails = NeverFails;
    static constexpr auto threadCreationFails = NeverFails;
    static constexpr auto pause = Win32Pause;
};

Platform BuildPlatform() { return PlatformOf<Win32Answers>(); }
