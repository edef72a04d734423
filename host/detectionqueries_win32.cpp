// The system side of the detection checks: Windows Installer's product state and version, the
// registry in either view, and a file's version resource. msi.dll and version.dll are bound by
// full path at first use (host/systemfunctions_win32.h), so a kit folder's copies are never
// loaded, and a system without them finds nothing.
#include <cstdint>
#include <string>

#include "host/dllloader.h"
#include "host/growingtext.h"
#include "host/platform.h"
#include "host/systemfunctions_win32.h"

namespace {

const REGSAM kWow64View64 = 0x0100;  // KEY_WOW64_64KEY
const REGSAM kWow64View32 = 0x0200;  // KEY_WOW64_32KEY

// An open registry key, closed when it goes.
class RegistryKey {
public:
    explicit RegistryKey(const Advapi32Functions& advapi) : advapi_(advapi) {}
    ~RegistryKey() {
        if (key_) advapi_.RegCloseKey(key_);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    const Advapi32Functions& advapi_;
    HKEY key_ = nullptr;
};

// Whether this 32-bit process runs under WOW64 (IsWow64Process is missing before Windows XP
// SP2, where there is no 64-bit view either).
bool RunsUnderWow64() {
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    IsWow64ProcessFn isWow64 = Kernel32Export<IsWow64ProcessFn>("IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

// The view flags of RegOpenKeyExA for a view, or false when the view does not exist. The flags
// are passed only where they mean something: Windows 2000 and older refuse unknown access bits.
bool ViewFlags(int view, REGSAM& flags) {
    flags = 0;
    if (sizeof(void*) == 8) {  // the 64-bit build: its own view is the 64-bit one
        if (view == kRegistryView32) flags = kWow64View32;
        return true;
    }
    if (view == kRegistryView32) return true;
    if (!RunsUnderWow64()) return false;  // 32-bit Windows has no 64-bit view
    flags = kWow64View64;
    return true;
}

HKEY RootKey(int root) {
    switch (root) {
    case kClassesRoot:
        return HKEY_CLASSES_ROOT;
    case kCurrentUser:
        return HKEY_CURRENT_USER;
    case kUsers:
        return HKEY_USERS;
    default:
        return HKEY_LOCAL_MACHINE;
    }
}

}  // namespace

int Win32MsiProductInstalled(const char* productCode) {
    const MsiFunctions* msi = Msi();
    return msi && msi->MsiQueryProductStateA(productCode) == INSTALLSTATE_DEFAULT ? 1 : 0;
}

int Win32MsiProductVersion(const char* productCode, std::string* version) {
    const MsiFunctions* msi = Msi();
    if (!msi) return 0;
    return ReadGrowingText(
        [&](char* buffer, unsigned long* size) {
            DWORD room = *size;
            const UINT result = msi->MsiGetProductInfoA(productCode, "VersionString", buffer, &room);
            *size = room;
            return unsigned(result);
        },
        *version);
}

int Win32QueryRegistry(int root, const char* key, const char* valueName, int view,
                       RegistryData* data) {
    const Advapi32Functions* advapi = Advapi32();
    REGSAM flags = 0;
    if (!advapi || !ViewFlags(view, flags)) return 0;
    RegistryKey opened(*advapi);
    if (advapi->RegOpenKeyExA(RootKey(root), key, 0, KEY_QUERY_VALUE | flags, opened.Out()) !=
        ERROR_SUCCESS)
        return 0;
    if (!valueName) return 1;
    DWORD type = 0, size = 0;
    if (advapi->RegQueryValueExA(opened.Get(), valueName, nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return 0;
    data->type = type;
    data->bytes.assign(size, '\0');
    if (size &&
        advapi->RegQueryValueExA(opened.Get(), valueName, nullptr, &type,
                                 reinterpret_cast<BYTE*>(&data->bytes[0]), &size) != ERROR_SUCCESS)
        return 0;
    data->bytes.resize(size);
    return 1;
}

int Win32FileVersion(const char* path, std::uint16_t parts[4]) {
    const VersionFunctions* version = Version();
    if (!version) return 0;
    DWORD handle = 0;
    const DWORD size = version->GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return 0;
    std::string block(size, '\0');
    if (!version->GetFileVersionInfoA(path, 0, size, &block[0])) return 0;
    void* fixed = nullptr;
    UINT length = 0;
    if (!version->VerQueryValueA(block.data(), "\\", &fixed, &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return 0;
    const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    if (info->dwSignature != 0xFEEF04BD) return 0;
    parts[0] = std::uint16_t(info->dwFileVersionMS >> 16);
    parts[1] = std::uint16_t(info->dwFileVersionMS);
    parts[2] = std::uint16_t(info->dwFileVersionLS >> 16);
    parts[3] = std::uint16_t(info->dwFileVersionLS);
    return 1;
}
