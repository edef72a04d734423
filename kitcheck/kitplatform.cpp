// kitcheck's answers of the platform seam. Each entry reads the installed KitMachine, which
// lives in this file while a KitPlatformScope holds it; entries are plain functions, so the
// machine they describe is kept here rather than handed to them.
#include "kitcheck/kitplatform.h"

#include <cstdio>
#include <cstring>

#include "host/codepage.h"
#include "host/environment.h"
#include "host/inifile.h"
#include "host/platform.h"
#include "host/text.h"
#include "kitcheck/kitfile.h"

namespace {

KitMachine& Installed() {
    static KitMachine machine;
    return machine;
}

// The INI file read last: kitcheck asks many keys of one file.
struct ReadIni {
    bool valid = false;
    std::string path;
    IniFile file;
};

ReadIni& LastIni() {
    static ReadIni ini;
    return ini;
}

// The installed machine's code page's lead bytes.
LeadByteTest& InstalledLeadByte() {
    static LeadByteTest test = LeadByteTestOf(Installed().codePage);
    return test;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && FindNoCase(a, b) == 0;
}

// Copies text as the system calls that fill a caller's buffer do: the length when it fits,
// otherwise the size it needs with its NUL and nothing written.
unsigned CopyOrNeeded(const std::string& text, char* buffer, unsigned size) {
    if (text.size() + 1 > size) return unsigned(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return unsigned(text.size());
}

int MachineVersionEx(unsigned long* platformId) {
    *platformId = Installed().platformId;
    return 1;
}

unsigned long MachineVersion() { return Installed().version; }

int MachinePrivilege() { return Installed().privileged; }

// kitcheck explains disk space checks; it never asks a drive of the build server.
int NoDrive(const char*, std::uint64_t* freeBytes) {
    *freeBytes = 0;
    return 0;
}

int MachineUserLanguage(char* buffer, int size) {
    if (size < 5) return 0;
    std::snprintf(buffer, 5, "%04X", Installed().userLanguage & 0xFFFF);
    return 5;
}

std::tm MachineNow() { return Installed().now; }

std::string ModulePath() { return Installed().insdirLong + "\\" + Installed().exeName; }

// GetModuleFileNameA: a path too long for the buffer is cut and the size is returned.
unsigned MachineModuleFileName(char* buffer, unsigned size) {
    if (size == 0) return 0;
    const std::string path = ModulePath();
    if (path.size() < size) return CopyOrNeeded(path, buffer, size);
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    return size;
}

// GetShortPathNameA knows one short form: the kit folder's, and what lies below it.
unsigned MachineShortPathName(const char* path, char* buffer, unsigned size) {
    const KitMachine& machine = Installed();
    std::string text = path ? path : "";
    const std::string& folder = machine.insdirLong;
    if (text.size() >= folder.size() && SameName(text.substr(0, folder.size()), folder) &&
        (text.size() == folder.size() || text[folder.size()] == '\\'))
        text = machine.insdir + text.substr(folder.size());
    return CopyOrNeeded(text, buffer, size);
}

// The machine's paths are described in the code page; it has no UTF-16 names to convert.
int NoConversion(const char16_t*, unsigned, char*, unsigned, int* usedDefault) {
    *usedDefault = 0;
    return 0;
}

unsigned MachineProfileString(const char* section, const char* key, const char* defaultText,
                              char* buffer, unsigned size, const char* path) {
    if (size == 0) return 0;
    ReadIni& ini = LastIni();
    std::string wanted = path ? path : "";
    FindKitFile(wanted, wanted);  // a kit path names the checked kit's file
    if (!ini.valid || ini.path != wanted) {
        std::string bytes;
        KitFileStatus status = ReadKitFile(wanted, Installed().iniSizeLimit, bytes);
        ini.file = status == KitFileStatus::Read ? IniFile::Parse(bytes, Installed().codePage)
                                                 : IniFile();
        ini.path = wanted;
        ini.valid = true;
    }
    const IniAnswer answer = ini.file.ProfileString(section, key, defaultText, size);
    std::memcpy(buffer, answer.text.data(), answer.text.size());
    buffer[answer.text.size()] = '\0';
    // A list of names ends with a second NUL where the buffer has room for it.
    if ((!section || !key) && answer.text.size() + 1 < size) buffer[answer.text.size() + 1] = '\0';
    return unsigned(answer.text.size());
}

const char* MachineVariable(const std::string& name) {
    const auto& environment = Installed().environment;
    for (auto entry = environment.rbegin(); entry != environment.rend(); ++entry)
        if (SameName(entry->first, name)) return entry->second.c_str();
    return nullptr;
}

unsigned MachineExpand(const char* text, char* buffer, unsigned size) {
    const std::string out = ExpandReferences(text, MachineVariable);
    const unsigned needed = unsigned(out.size() + 1);
    if (needed <= size) std::memcpy(buffer, out.c_str(), needed);
    return needed;
}

// GetTempPathA: the variable TMP, else TEMP, with a trailing backslash; 0 when neither is set.
unsigned MachineTempPath(char* buffer, unsigned size) {
    const char* folder = MachineVariable("TMP");
    if (!folder || !*folder) folder = MachineVariable("TEMP");
    if (!folder || !*folder) return 0;
    std::string text = folder;
    if (text.back() != '\\') text += '\\';
    return CopyOrNeeded(text, buffer, size);
}

}  // namespace

std::tm KitMachine::CurrentLocalTime() {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return local ? *local : std::tm{};
}

std::vector<std::pair<std::string, std::string>> KitMachine::DefaultEnvironment() {
    return {
        {"SystemRoot", "C:\\Windows"},
        {"windir", "C:\\Windows"},
        {"SystemDrive", "C:"},
        {"ProgramFiles", "C:\\Program Files (x86)"},
        {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
        {"CommonProgramFiles", "C:\\Program Files (x86)\\Common Files"},
        {"ComSpec", "C:\\Windows\\system32\\cmd.exe"},
        {"TEMP", "C:\\Windows\\Temp"},
        {"TMP", "C:\\Windows\\Temp"},
    };
}

void SetMachineVariable(KitMachine& machine, const std::string& name, const std::string& value) {
    for (auto& entry : machine.environment)
        if (SameName(entry.first, name)) {
            entry.second = value;
            return;
        }
    machine.environment.emplace_back(name, value);
}

namespace {

int MachineLeadByte(unsigned char byte) { return InstalledLeadByte()(byte); }

// No entry of this table loads a library, and kitcheck asks none of the build server's: a
// library that the explained code would bind is missing.
int NoSystemLibrary(int) { return 0; }

// Nothing kitcheck runs waits for a window; a pause would only slow the explanation.
void NoPause(unsigned) {}

// Each entry's answer for the installed machine, under the entry's name. The rest is a plain
// machine's (PlainMachineAnswers): kitcheck asks none of the build server's products, registry
// or files, since the checks that look for them are only explained; the machine says whether
// its user is privileged (MachinePrivilege), so the token of the process kitcheck runs in,
// elevated or not, must not decide for it and no elevation type is known; and its paths are
// described in the code page, with no UTF-16 names.
struct MachineAnswers : PlainMachineAnswers {
    static constexpr auto getVersionEx = MachineVersionEx;
    static constexpr auto getVersion = MachineVersion;
    static constexpr auto openServiceManagerFullAccess = MachinePrivilege;
    static constexpr auto getDiskFreeBytes = NoDrive;
    static constexpr auto getUserDefaultLanguage = MachineUserLanguage;
    static constexpr auto isDbcsLeadByte = MachineLeadByte;
    static constexpr auto localNow = MachineNow;
    static constexpr auto getModuleFileName = MachineModuleFileName;
    static constexpr auto getShortPathName = MachineShortPathName;
    static constexpr auto getTempPath = MachineTempPath;
    static constexpr auto wideToAnsi = NoConversion;
    static constexpr auto getProfileString = MachineProfileString;
    static constexpr auto expandEnvironment = MachineExpand;
    static constexpr auto bindSystemLibrary = NoSystemLibrary;
    static constexpr auto pause = NoPause;
};

// Makes a machine the installed one, with a fresh INI reading.
void Install(const KitMachine& machine) {
    Installed() = machine;
    InstalledLeadByte() = LeadByteTestOf(machine.codePage);
    LastIni() = ReadIni();
}

}  // namespace

KitPlatformScope::KitPlatformScope(const KitMachine& machine)
    : previousTable_(ThePlatform()), previousMachine_(Installed()) {
    Install(machine);
    ThePlatform() = PlatformOf<MachineAnswers>();
}

KitPlatformScope::~KitPlatformScope() {
    ThePlatform() = previousTable_;
    Install(previousMachine_);
}

const KitMachine& InstalledKitMachine() { return Installed(); }

bool FindKitFile(const std::string& windowsPath, std::string& hostPath, KitPathKind* kind) {
    const KitMachine& machine = Installed();
    if (machine.hostFolder.empty()) return false;
    for (const std::string* folder : {&machine.insdir, &machine.insdirLong}) {
        const std::size_t length = folder->size();
        if (length == 0 || windowsPath.size() <= length ||
            !SameName(windowsPath.substr(0, length), *folder) || windowsPath[length] != '\\')
            continue;
        KitPathKind found = KitPathKind::Missing;
        std::string path;
        if (!ResolveKitName(machine.hostFolder, windowsPath.substr(length + 1), path, found))
            return false;
        hostPath = path;
        if (kind) *kind = found;
        return true;
    }
    return false;
}

bool FindKitLookupFile(const std::string& path, std::string& found) {
    return FindKitFile(path, found);
}
