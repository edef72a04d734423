// Detection entries against this machine: \MSI: against the field test's own package (installed
// and removed again), \REG: and \REG64: against values the scenario writes, path;>=V against real
// system files whose versions the field test reads itself, and on 64-bit Windows the WOW64 views
// of the registry and of the system folder (Sysnative).
#include <cstdio>

#include "fieldtest/checks.h"
#include "fieldtest/fieldrun_win32.h"
#include "fieldtest/files_win32.h"
#include "fieldtest/logexpect.h"
#include "fieldtest/widetext_win32.h"
#include "host/dllloader.h"
#include "launch/kitformat.h"

namespace {

const char kProductCode[] = "{8D2E5F4A-3B71-4C9E-A0D6-5E18F7C2B943}";  // fieldtest/msi/FieldTest.wxs

// Builds the full path of a tool in the folder GetSystemDirectoryW reports, so msiexec.exe is
// named by path rather than looked up on the search path.
std::string SystemTool(const char* name) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return Utf8(system) + "\\" + name;
}

// Returns true only when the program started and ended within 180000 ms (three minutes); `code`
// receives the exit code WaitForProgram reports, and callers also require it to be 0.
bool RunTool(const std::string& commandLine, unsigned long& code) {
    ProgramStart start;
    start.commandLine = commandLine;
    StartedProgram started;
    StartProgram(start, started);
    if (!started.Started()) return false;
    const ProgramEnd end = WaitForProgram(started.process, 180000);
    code = end.exitCode;
    return end.ended;
}

Outcome WindowsInstaller(FieldRun& run) {
    // Installing and removing a per-machine package needs administrator rights, so the scenario is
    // skipped without them.
    if (!run.machine.administrator) return Skipped(SkipReason::NeedsAdministrator);
    const std::string msiexec = SystemTool("msiexec.exe");
    unsigned long code = 0;
    // Removes any copy of the test package still installed, so the install below starts from a
    // clean machine; its result is ignored because normally there is nothing to remove.
    RunTool(CommandLineOf(msiexec, std::string("/x ") + kProductCode + " /qn"), code);  // a leftover
    Checks check;
    // The package must both install and make msiexec exit with 0; otherwise the scenario stops
    // here, and the message carries the exit code.
    if (!check.That(RunTool(CommandLineOf(msiexec, "/i \"" + run.Program("FIELDTEST.MSI") + "\" /qn"), code) && code == 0,
                    "the test package to install, msiexec ended with " + std::to_string(code)))
        return check.Result();
    const std::string code_ = kProductCode;
    // Each pair is a detection entry and whether it must be found: the package meets ;>=1.2 but
    // not ;>=1.3, and the registry value and the library's version each meet their exact version
    // and fail the next one up.
    ExpectEntries(run, "msi",
                  {{"\\MSI:" + code_, true},
                   {"\\MSI:" + code_ + ";>=1.2", true},
                   {"\\MSI:" + code_ + ";>=1.3", false},
                   {"\\REG:HKLM\\Software\\Orvanex\\Field Test\\Version;>=1.2.3", true},
                   {"\\REG:HKLM\\Software\\Orvanex\\Field Test\\Version;>=1.2.4", false},
                   {"$PROGFILES$\\Orvanex Field Test\\FTVERSION.DLL;>=1.2.3.4", true},
                   {"$PROGFILES$\\Orvanex Field Test\\FTVERSION.DLL;>=1.2.3.5", false}},
                  check);
    // Removal is checked like installation: the run must end and exit with 0.
    const bool removed = RunTool(CommandLineOf(msiexec, std::string("/x ") + kProductCode + " /qn"), code) && code == 0;
    check.That(removed, "the test package to be removed again, msiexec ended with " + std::to_string(code));
    // Only after a successful removal must the \MSI: entry stop being found; if removal failed,
    // that expectation would fail for the wrong reason.
    if (removed) ExpectEntries(run, "msi-removed", {{"\\MSI:" + code_, false}}, check);
    return check.Result();
}

// A key of the registry for the scenario, in the given view, removed when it goes.
class ScratchKey {
public:
    // created_ records whether RegCreateKeyExW succeeded; key_ stays null otherwise, so callers
    // check Created() before writing values, as the && chains below do.
    ScratchKey(HKEY root, const std::string& path, REGSAM view) : root_(root), path_(Wide(path)), view_(view) {
        created_ = RegCreateKeyExW(root, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key_,
                                   nullptr) == ERROR_SUCCESS;
    }
    // Deletes the key in the same view it was created in, so a key made in the 32-bit view is not
    // looked for in the 64-bit one.
    ~ScratchKey() {
        if (!created_) return;
        RegCloseKey(key_);
        typedef LONG(WINAPI * DeleteKeyExFunction)(HKEY, LPCWSTR, REGSAM, DWORD);
        // RegDeleteKeyExW is looked up at run time; where advapi32 does not export it,
        // RegDeleteKeyW deletes in the process's default view instead.
        HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
        auto deleteKeyEx = reinterpret_cast<DeleteKeyExFunction>(
            reinterpret_cast<void*>(advapi ? GetProcAddress(advapi, "RegDeleteKeyExW") : nullptr));
        if (deleteKeyEx) deleteKeyEx(root_, path_.c_str(), view_, 0);
        else RegDeleteKeyW(root_, path_.c_str());
    }
    bool Created() const { return created_; }
    bool Text(const char* name, const char* value) {
        const std::wstring text = Wide(value);
        // The byte count includes the terminating null: "2.5 beta" is 8 characters, so (8 + 1) × 2
        // = 18 bytes.
        return RegSetValueExW(key_, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              DWORD((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    bool Dword(const char* name, DWORD value) {
        return RegSetValueExW(key_, Wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                              sizeof value) == ERROR_SUCCESS;
    }

private:
    HKEY root_;
    std::wstring path_;
    REGSAM view_;
    HKEY key_ = nullptr;
    bool created_ = false;
};

// The process id keeps the scratch key of each run apart from that of any other run going on at
// the same time.
std::string ScratchPath() { return "Software\\Orvanex\\FieldTest-" + std::to_string(GetCurrentProcessId()); }

Outcome UserRegistry(FieldRun& run) {
    const std::string path = ScratchPath();
    // View 0 asks for no particular view, so the key lands wherever this process's HKCU\Software
    // goes by default.
    ScratchKey key(HKEY_CURRENT_USER, path, 0);
    Checks check;
    if (!check.That(key.Created() && key.Text("Version", "2.5 beta") && key.Dword("Build", 7),
                    "the scenario's values to be written under HKCU\\" + path))
        return check.Result();
    // The entries cover a string value with and without a version, a DWORD compared as a version
    // (7 meets >=7 but not >=7.1), the key itself (trailing backslash), a missing value, and the
    // long root name HKEY_CURRENT_USER.
    const std::string reg = "\\REG:HKCU\\" + path;
    std::vector<std::pair<std::string, bool>> entries = {
        {reg + "\\Version", true},          {reg + "\\Version;>=2.5", true},
        {reg + "\\Version;>=2.6", false},   {reg + "\\Build;>=7", true},
        {reg + "\\Build;>=7.1", false},     {reg + "\\", true},
        {reg + "\\Missing", false},         {"\\REG:HKEY_CURRENT_USER\\" + path + "\\Build", true},
        // HKCU\Software is one key in both views; on 32-bit Windows \REG64: is never found.
        {"\\REG64:HKCU\\" + path + "\\Version", run.machine.windows64},
    };
    // The vector is built first because its last expectation depends on run.machine.windows64.
    ExpectEntries(run, "registry-user", entries, check);
    if (!run.machine.windows64) check.Note("32-bit Windows: \\REG64: expected never found");
    return check.Result();
}

Outcome RegistryViews(FieldRun& run) {
    // Separate 32-bit and 64-bit views exist only on 64-bit Windows, and writing under HKLM needs
    // administrator rights.
    if (!run.machine.windows64) return Skipped(SkipReason::NoRegistry64);
    if (!run.machine.administrator) return Skipped(SkipReason::NeedsAdministrator);
    const std::string path = ScratchPath();
    // The same path is created once in each view, and each view gets a value the other lacks, so
    // every entry below is found in exactly one view.
    ScratchKey view32(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY), view64(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY);
    Checks check;
    if (!check.That(view32.Created() && view64.Created() && view32.Text("Only32", "1.0") && view64.Text("Only64", "1.0"),
                    "the scenario's values to be written under HKLM\\" + path + " in both views"))
        return check.Result();
    // \REG: must see only the 32-bit view's value and \REG64: only the 64-bit view's value; any
    // crossover fails an entry.
    ExpectEntries(run, "registry-views",
                  {{"\\REG:HKLM\\" + path + "\\Only32", true},
                   {"\\REG:HKLM\\" + path + "\\Only64", false},
                   {"\\REG64:HKLM\\" + path + "\\Only64", true},
                   {"\\REG64:HKLM\\" + path + "\\Only32", false}},
                  check);
    return check.Result();
}

// A file's version resource as the field test reads it itself: "a.b.c.d", empty without one.
std::string FileVersion(const std::string& path, unsigned& major) {
    // The static loader loads version.dll once per process and keeps it for later calls.
    static DllLoader version("version.dll");
    typedef DWORD(WINAPI * SizeFunction)(LPCWSTR, LPDWORD);
    typedef BOOL(WINAPI * InfoFunction)(LPCWSTR, DWORD, DWORD, LPVOID);
    typedef BOOL(WINAPI * QueryFunction)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    auto size = reinterpret_cast<SizeFunction>(reinterpret_cast<void*>(version.GetProc("GetFileVersionInfoSizeW")));
    auto info = reinterpret_cast<InfoFunction>(reinterpret_cast<void*>(version.GetProc("GetFileVersionInfoW")));
    auto query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(version.GetProc("VerQueryValueW")));
    // If any of the three exports is missing, the result is empty, which callers treat as "no
    // readable version".
    if (!size || !info || !query) return std::string();
    DWORD handle = 0;
    // A size of 0 means the file has no version resource, or could not be read.
    const DWORD bytes = size(Wide(path).c_str(), &handle);
    if (!bytes) return std::string();
    std::string data(bytes, '\0');
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!info(Wide(path).c_str(), 0, bytes, &data[0]) ||
        !query(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
        return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
                  fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
    major = fixed->dwFileVersionMS >> 16;
    return text;
}

std::string WindowsFolder() {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    return Utf8(windows);
}

Outcome SystemFileVersions(FieldRun& run) {
    unsigned major = 0;
    // The field test is a 32-bit program as SETUP.EXE is: it sees System32 as SETUP.EXE does.
    const std::string version = FileVersion(WindowsFolder() + "\\System32\\kernel32.dll", major);
    Checks check;
    // major must stay below 65535, the largest 16-bit part, so that major + 1 below is still a
    // version a file could have.
    if (!check.That(!version.empty() && major < 65535, "kernel32.dll to carry a version the field test can read"))
        return check.Result();
    // The exact version read must be met, the next major version must not be, and >=1 always is;
    // with version 10.0.x.y the middle entry is ;>=11.
    ExpectEntries(run, "file-versions",
                  {{"%SystemRoot%\\System32\\kernel32.dll;>=" + version, true},
                   {"%SystemRoot%\\System32\\kernel32.dll;>=" + std::to_string(major + 1), false},
                   {"%SystemRoot%\\System32\\kernel32.dll;>=1", true}},
                  check);
    // The version read is kept as a note so a failure can be compared with the file's real
    // version.
    check.Note("kernel32.dll " + version);
    return check.Result();
}

// A library of the 64-bit system folder that the 32-bit one lacks.
std::string Only64BitLibrary() {
    const std::string windows = WindowsFolder();
    WIN32_FIND_DATAW found;
    // Sysnative is visible only to 32-bit processes on 64-bit Windows; it names the real 64-bit
    // system folder.
    HANDLE search = FindFirstFileW(Wide(windows + "\\Sysnative\\*.dll").c_str(), &found);
    std::string name;
    if (search == INVALID_HANDLE_VALUE) return name;
    do {
        const std::string candidate = Utf8(found.cFileName);
        // A library is chosen when SysWOW64 has no file of that name and the name has no ',', ';'
        // or space, since ';' separates a version from a path in an entry.
        if (!PathExists(windows + "\\SysWOW64\\" + candidate) && candidate.find_first_of(",; ") == std::string::npos)
            name = candidate;
    } while (name.empty() && FindNextFileW(search, &found));
    FindClose(search);
    return name;
}

Outcome Wow64FileSystem(FieldRun& run) {
    // Without 64-bit Windows there is no Sysnative or SysWOW64 to compare.
    if (!run.machine.windows64) return Skipped(SkipReason::NoWow64Files);
    const std::string only64 = Only64BitLibrary();
    unsigned major = 0;
    const std::string version64 = FileVersion(WindowsFolder() + "\\Sysnative\\kernel32.dll", major);
    Checks check;
    if (!check.That(!only64.empty(), "a library of the 64-bit system folder that SysWOW64 lacks") ||
        !check.That(!version64.empty(), "the 64-bit kernel32.dll to carry a version"))
        return check.Result();
    // For the 32-bit SETUP.EXE, System32 leads to SysWOW64, so the 64-bit-only library is not
    // found there but is found through Sysnative, and SysWOW64's kernel32.dll is found by its own
    // name.
    ExpectEntries(run, "wow64",
                  {{"%SystemRoot%\\System32\\" + only64, false},
                   {"%SystemRoot%\\Sysnative\\" + only64, true},
                   {"%SystemRoot%\\Sysnative\\kernel32.dll;>=" + version64, true},
                   {"%SystemRoot%\\SysWOW64\\kernel32.dll", true}},
                  check);
    check.Note(only64 + " lies only in the 64-bit system folder; its kernel32.dll is " + version64);
    return check.Result();
}

}  // namespace

// Each scenario is registered with its name, a one-line description shown with its outcome, and
// the function that runs it.
void AddDetectionScenarios(std::vector<Scenario>& scenarios) {
    scenarios.push_back({"detect/msi", "\\MSI: finds the installed test package by code and version, its registry value and file version",
                         WindowsInstaller});
    scenarios.push_back({"detect/registry", "\\REG: finds values, keys and versions the user's registry holds", UserRegistry});
    scenarios.push_back({"detect/registry-views", "\\REG: reads the 32-bit view of HKLM and \\REG64: the 64-bit one",
                         RegistryViews});
    scenarios.push_back({"detect/file-versions", "path;>=V compares a system file's version resource", SystemFileVersions});
    scenarios.push_back({"detect/wow64-files", "System32 is SysWOW64 for SETUP.EXE; Sysnative names the 64-bit system folder",
                         Wow64FileSystem});
}
