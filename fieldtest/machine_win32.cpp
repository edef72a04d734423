// The real version comes from RtlGetVersion: GetVersionEx answers what the program's manifest
// claims to support. Wine is recognised by ntdll's wine_get_version export.
#include "fieldtest/machine_win32.h"

#include <cstdio>

#include "fieldtest/limitedtoken_win32.h"
#include "fieldtest/widetext_win32.h"
#include "host/handle_win32.h"

namespace {

// Signatures for exports looked up by name at run time; where GetProcAddress finds none, the
// caller skips the call and the fact keeps its default.
typedef LONG(WINAPI* RtlGetVersionFunction)(OSVERSIONINFOW*);
typedef const char*(__cdecl* WineVersionFunction)();
typedef BOOL(WINAPI* IsWow64ProcessFunction)(HANDLE, BOOL*);

FARPROC NtdllFunction(const char* name) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? GetProcAddress(ntdll, name) : nullptr;
}

template <class Fn>
Fn Function(FARPROC address) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

// A value of the machine's registry in its 64-bit view where there is one.
std::string MachineValue(const wchar_t* key, const wchar_t* name, DWORD* number = nullptr) {
    // KEY_WOW64_64KEY makes a 32-bit build under WOW64 read the native key rather than the
    // redirected 32-bit view; a 32-bit Windows ignores the flag.
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return std::string();
    union {
        wchar_t text[256];
        DWORD number;
    } data = {};
    // One wchar_t is held back from the size given, and the union starts zeroed, so a REG_SZ
    // stored without its terminator still ends in a zero.
    DWORD type = 0, size = sizeof data.text - sizeof(wchar_t);
    std::string value;
    if (RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS) {
        // For any type but REG_DWORD, *number is left untouched, so the caller's default stands;
        // the returned text is empty for anything but REG_SZ or a missing key.
        if (type == REG_DWORD && number) *number = data.number;
        if (type == REG_SZ) value = Utf8(data.text);
    }
    RegCloseKey(opened);
    return value;
}

const char* ArchitectureName(WORD architecture) {
    switch (architecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: return "x64";
    case PROCESSOR_ARCHITECTURE_INTEL: return "x86";
    case 12: return "ARM64";  // PROCESSOR_ARCHITECTURE_ARM64
    case PROCESSOR_ARCHITECTURE_ARM: return "ARM";
    }
    return "unknown";
}

bool IsSystemAccount(HANDLE token) {
    unsigned char buffer[256];
    DWORD size = 0;
    // When the TOKEN_USER does not fit in 256 bytes the call fails, and the account counts as not
    // SYSTEM.
    if (!GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) return false;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system))
        return false;
    // The SID built above is the well-known LocalSystem SID, S-1-5-18.
    const bool same = EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, system) != 0;
    FreeSid(system);
    return same;
}

bool UsesAdministratorsGroup() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                  0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    // With a null token the check uses the caller's own token and counts only enabled groups, so a
    // limited administrator token, whose Administrators group is deny-only, answers false. If the
    // call fails, member stays FALSE.
    CheckTokenMembership(nullptr, administrators, &member);
    FreeSid(administrators);
    return member != FALSE;
}

}  // namespace

MachineFacts DescribeMachine() {
    MachineFacts facts;
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // Without RtlGetVersion the structure stays zeroed: version "0.0", build 0, and uac below is
    // then false.
    if (auto rtlGetVersion = Function<RtlGetVersionFunction>(NtdllFunction("RtlGetVersion")))
        rtlGetVersion(&version);
    char text[64];
    std::snprintf(text, sizeof text, "%lu.%lu", version.dwMajorVersion, version.dwMinorVersion);
    facts.version = text;
    facts.build = version.dwBuildNumber;
    const wchar_t* currentVersion = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    facts.windows = MachineValue(currentVersion, L"ProductName");
    facts.edition = MachineValue(currentVersion, L"EditionID");
    if (facts.windows.empty()) facts.windows = "Windows";
    if (auto wine = Function<WineVersionFunction>(NtdllFunction("wine_get_version"))) facts.wine = wine();

    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    facts.architecture = ArchitectureName(system.wProcessorArchitecture);
    BOOL wow64 = FALSE;
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (auto isWow64 = Function<IsWow64ProcessFunction>(GetProcAddress(kernel32, "IsWow64Process")))
        isWow64(GetCurrentProcess(), &wow64);
    facts.windows64 = wow64 != FALSE;
    // Only the export's presence is tested; the function is not called.
    facts.defaultDllDirectories = GetProcAddress(kernel32, "SetDefaultDllDirectories") != nullptr;

    DWORD enableLua = 1;  // on unless the policy says otherwise (Vista and later)
    MachineValue(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"EnableLUA", &enableLua);
    // Version 6.1 with EnableLUA 0 gives false, and 5.1 gives false whatever the registry holds; a
    // missing value keeps the default of 1.
    facts.uac = version.dwMajorVersion >= 6 && enableLua != 0;

    HANDLE token = nullptr;
    // If OpenProcessToken fails, token stays null, the elevation counts as 0 and shows as
    // "default", and system is false.
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    Handle own(token);
    const int elevation = token ? ElevationTypeOf(token) : 0;
    facts.elevation = elevation == TokenElevationTypeFull      ? "full"
                      : elevation == TokenElevationTypeLimited ? "limited"
                                                               : "default";
    facts.system = token && IsSystemAccount(token);
    facts.administrator = UsesAdministratorsGroup();
    facts.adminUnderUac = elevation == TokenElevationTypeLimited;
    // Full and Limited both mean a token with a linked counterpart; Default (1) and 0 do not.
    facts.splitToken = elevation == TokenElevationTypeFull || elevation == TokenElevationTypeLimited;
    // The first true test wins: a SYSTEM process that is also in Administrators reports "SYSTEM".
    facts.user = facts.system            ? "SYSTEM"
                 : facts.administrator   ? "administrator"
                 : facts.adminUnderUac   ? "administrator, not elevated"
                                         : "standard user";
    facts.ansiCodePage = GetACP();
    // The LANGID prints as four hex digits: 1031 becomes "0x0407".
    std::snprintf(text, sizeof text, "0x%04X", unsigned(GetUserDefaultLangID()));
    facts.language = text;
    wchar_t name[64] = L"";
    // The name is appended only when GetLocaleInfoW succeeds; a name longer than the 64-character
    // buffer fails the call and leaves the hex alone.
    if (GetLocaleInfoW(MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT), LOCALE_SENGLANGUAGE, name, 64))
        facts.language += " (" + Utf8(name) + ")";
    return facts;
}
