// Native answers of the platform seam, for the unit tests that run on Linux. Each entry gives
// a plain, predictable answer (an NT administrator without UAC, a visible desktop, no network
// drive, a big drive, English, no double-byte code page, the module path in the code page
// alone, no temporary folder, no installed product, registry entry or version resource, the
// real clock and real pauses); tests replace the entries they care about.
#include "host/platform.h"

#include <time.h>

#include <cstdlib>
#include <cstring>

#include "host/environment.h"

namespace {

int FakeGetVersionEx(unsigned long* platformId) {
    *platformId = 2;  // VER_PLATFORM_WIN32_NT
    return 1;
}

unsigned long FakeGetVersion() { return 0x0A; }  // major 10, minor 0

int FakeServiceManager() { return 1; }

int FakeDiskFree(const char*, std::uint64_t* freeBytes) {
    *freeBytes = std::uint64_t(100) << 30;
    return 1;
}

int FakeUserLanguage(char* buffer, int size) {
    if (size < 5) return 0;
    std::memcpy(buffer, "0409", 5);
    return 5;
}

int FakeLeadByte(unsigned char) { return 0; }

std::tm RealLocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

unsigned CopyOut(const char* text, char* buffer, unsigned size) {
    unsigned length = unsigned(std::strlen(text));
    if (length + 1 > size) return 0;
    std::memcpy(buffer, text, length + 1);
    return length;
}

unsigned FakeModuleFileName(char* buffer, unsigned size) {
    return CopyOut("C:\\KITS\\SETUP.EXE", buffer, size);
}

unsigned FakeShortPathName(const char* path, char* buffer, unsigned size) {
    return CopyOut(path, buffer, size);
}

// The module path and the temporary folder are known only in the code page (PlainMachineAnswers
// has no wide names), as on the Windows 95 family, and there is no temporary folder at all; a
// test that needs wide names or a temporary folder installs its own.
unsigned NoTempPath(char*, unsigned) { return 0; }

// A single-byte code page that holds U+0000 to U+00FF (Latin-1), with '?' as its default.
int Latin1WideToAnsi(const char16_t* text, unsigned length, char* buffer, unsigned size,
                     int* usedDefault) {
    *usedDefault = 0;
    if (length > size) return 0;
    for (unsigned i = 0; i < length; ++i) {
        if (text[i] > 0xFF) *usedDefault = 1;
        buffer[i] = text[i] > 0xFF ? '?' : char(text[i]);
    }
    return int(length);
}

unsigned FakeProfileString(const char*, const char*, const char* def, char* buffer, unsigned size,
                           const char*) {
    if (size == 0) return 0;
    std::strncpy(buffer, def ? def : "", size - 1);
    buffer[size - 1] = '\0';
    return unsigned(std::strlen(buffer));
}

// %NAME% becomes getenv(NAME); returns the size needed including the NUL.
unsigned FakeExpandEnvironment(const char* text, char* buffer, unsigned size) {
    const std::string out = ExpandReferences(
        text, [](const std::string& name) -> const char* { return std::getenv(name.c_str()); });
    unsigned needed = unsigned(out.size() + 1);
    if (needed <= size) std::memcpy(buffer, out.c_str(), needed);
    return needed;
}

void RealPause(unsigned milliseconds) {
    timespec wait = {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}

int EveryLibraryBinds(int) { return 1; }

}  // namespace

// Each entry's fake, under the entry's name; the machine is otherwise a plain one.
struct FakeAnswers : PlainMachineAnswers {
    static constexpr auto getVersionEx = FakeGetVersionEx;
    static constexpr auto getVersion = FakeGetVersion;
    static constexpr auto openServiceManagerFullAccess = FakeServiceManager;
    static constexpr auto getDiskFreeBytes = FakeDiskFree;
    static constexpr auto getUserDefaultLanguage = FakeUserLanguage;
    static constexpr auto isDbcsLeadByte = FakeLeadByte;
    static constexpr auto localNow = RealLocalNow;
    static constexpr auto getModuleFileName = FakeModuleFileName;
    static constexpr auto getShortPathName = FakeShortPathName;
    static constexpr auto getTempPath = NoTempPath;
    static constexpr auto wideToAnsi = Latin1WideToAnsi;
    static constexpr auto getProfileString = FakeProfileString;
    static constexpr auto expandEnvironment = FakeExpandEnvironment;
    static constexpr auto bindSystemLibrary = EveryLibraryBinds;
    static constexpr auto pause = RealPause;
};

Platform BuildPlatform() { return PlatformOf<FakeAnswers>(); }
