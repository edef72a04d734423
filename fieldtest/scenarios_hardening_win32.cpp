// Hardening: a library planted in the kit folder or the current folder under the name of any
// system library SETUP.EXE binds (or that those load) is never loaded by SETUP.EXE.
#include "fieldtest/checks.h"
#include "fieldtest/fieldrun_win32.h"
#include "fieldtest/files_win32.h"
#include "fieldtest/logexpect.h"
#include "fieldtest/widetext_win32.h"
#include "host/dllloader.h"
#include "launch/kitformat.h"

namespace {

// The libraries the SETUP.EXE process loads on the runs below (Wine's survey, with msi.dll's
// own and the names planted most often in setup programs' folders), less those loaded before
// any code of the program runs.
const char* const kPlantedNames[] = {
    "advapi32", "combase", "gdi32", "imm32", "ole32", "rpcrt4", "sechost", "shcore", "shell32",
    "shfolder", "shlwapi", "ucrtbase", "user32", "uxtheme", "version", "win32u", "zlib1",
    "bcrypt", "cabinet", "comctl32", "crypt32", "dbghelp", "imagehlp", "mpr", "msi", "mspatcha",
    "odbccp32", "oleaut32", "sxs", "urlmon", "wininet", "wintrust", "ws2_32",
    "dwmapi", "cryptbase", "userenv", "propsys", "profapi", "winmm"};

bool Plant(FieldRun& run, const std::string& folder) {
    bool all = true;
    for (const char* name : kPlantedNames)
        all = CopyOneFile(run.Program("PLANTED.DLL"), JoinPath(folder, std::string(name) + ".dll")) && all;
    return all;
}

// Under Wine the planted names must be preferred over Wine's built-in libraries, as Windows
// prefers a library of the application's folder, or a load from the kit folder would not show:
// Wine's per-program overrides (HKCU\Software\Wine\AppDefaults\<program>\DllOverrides) say
// "native, then built-in" for every planted name, for SETUP.EXE and for the trap's CHILD.EXE,
// while the scenario runs.
class WineOverrides {
public:
    explicit WineOverrides(bool onWine) {
        if (!onWine) return;
        for (const wchar_t* program : kPrograms) {
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyOf(program).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr) != ERROR_SUCCESS)
                continue;
            for (const char* name : kPlantedNames) {
                static const wchar_t kOrder[] = L"native,builtin";
                RegSetValueExW(key, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kOrder), sizeof kOrder);
            }
            RegCloseKey(key);
            set_ = true;
        }
    }
    ~WineOverrides() {
        if (!set_) return;
        for (const wchar_t* program : kPrograms) {
            RegDeleteKeyW(HKEY_CURRENT_USER, KeyOf(program).c_str());
            // The program's own key too, when nothing else is in it (RegDeleteKeyW refuses then).
            const std::wstring key = KeyOf(program);
            RegDeleteKeyW(HKEY_CURRENT_USER, key.substr(0, key.rfind(L'\\')).c_str());
        }
    }
    WineOverrides(const WineOverrides&) = delete;
    WineOverrides& operator=(const WineOverrides&) = delete;

private:
    static constexpr const wchar_t* kPrograms[] = {L"SETUP.EXE", L"CHILD.EXE"};
    static std::wstring KeyOf(const wchar_t* program) {
        return std::wstring(L"Software\\Wine\\AppDefaults\\") + program + L"\\DllOverrides";
    }
    bool set_ = false;
};

// PLANTED.TXT's lines whose loading process is `program` (the marker library appends
// "<process>|<library>").
std::vector<std::string> LoadsBy(const std::string& folder, const std::string& program) {
    std::string bytes;
    ReadBytes(JoinPath(folder, "PLANTED.TXT"), bytes);
    std::vector<std::string> found;
    for (const std::string& line : LogLines(bytes)) {
        const std::string process = line.substr(0, line.find('|'));
        if (process.size() >= program.size() &&
            _stricmp(process.c_str() + process.size() - program.size(), program.c_str()) == 0)
            found.push_back(line);
    }
    return found;
}

typedef BOOL(WINAPI* EnumModulesFunction)(HANDLE, HMODULE*, DWORD, DWORD*);
typedef DWORD(WINAPI* ModuleFileNameFunction)(HANDLE, HMODULE, LPWSTR, DWORD);

// The modules of a running process that lie outside the Windows folder, its own image aside.
std::vector<std::string> ModulesOutsideWindows(HANDLE process, std::string& problem) {
    std::vector<std::string> outside;
    auto enumModules = Kernel32Export<EnumModulesFunction>("K32EnumProcessModules");
    auto fileName = Kernel32Export<ModuleFileNameFunction>("K32GetModuleFileNameExW");
    if (!enumModules || !fileName) {
        problem = "this Windows cannot list a process's modules (K32EnumProcessModules)";
        return outside;
    }
    HMODULE modules[512];
    DWORD size = 0;
    if (!enumModules(process, modules, sizeof modules, &size)) {
        problem = "the modules of SETUP.EXE could not be listed: " + ErrorText(GetLastError());
        return outside;
    }
    wchar_t windows[MAX_PATH] = L"";
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring prefix = std::wstring(windows) + L"\\";
    for (DWORD i = 1; i < size / sizeof(HMODULE) && i < 512; ++i) {  // 0 is the image itself
        wchar_t path[MAX_PATH] = L"";
        if (!fileName(process, modules[i], path, MAX_PATH)) continue;
        if (_wcsnicmp(path, prefix.c_str(), prefix.size()) != 0) outside.push_back(Utf8(path));
    }
    return outside;
}

Outcome PlantedLibraries(FieldRun& run) {
    if (!run.machine.defaultDllDirectories) return Skipped(SkipReason::NoDefaultDllDirectories);
    FieldKit kit = run.NewKit("planted");
    const std::string current = run.NewFolder("planted-current");
    Checks check;
    if (!check.That(Plant(run, kit.Folder()) && Plant(run, current),
                    "the marker library to be planted in the kit and the current folder"))
        return check.Result();
    const WineOverrides overrides(run.OnWine());
    const char* nonPrivileged = kCategorySections[kNtNonPrivilegedCategory].name;
    const char* privileged = kCategorySections[kNtPrivilegedCategory].name;
    auto writeIni = [&](std::vector<std::pair<std::string, std::string>> keys) {
        kit.WriteIni(std::string("[Control]\nElevate=No\n") + Section(privileged, keys) + Section(nonPrivileged, keys));
    };

    // The trap is live: a program of the kit that loads version.dll by its bare name gets the
    // planted copy.
    CopyOneFile(run.Program("CHILD.EXE"), kit.Path("CHILD.EXE"));
    writeIni({{"Command", "CHILD.EXE record=child.txt load=version.dll"}});
    RunSpec live;
    const RunResult liveRun = kit.Run(live);
    std::string why;
    if (!check.That(liveRun.Ran(&why), why)) return check.Result();
    check.That(!LoadsBy(kit.Folder(), "\\CHILD.EXE").empty(),
               "the trap to be live: the kit's own CHILD.EXE, loading version.dll by its bare name, "
               "loads the planted copy");
    DeleteFileW(Wide(kit.Path("PLANTED.TXT")).c_str());
    DeleteFileW(Wide(kit.Path("CHILD.EXE")).c_str());

    const std::string boxTitle = "Field test planted " + std::to_string(GetCurrentProcessId());
    struct Case {
        const char* what;
        const char* args;
        std::vector<std::pair<std::string, std::string>> keys;
        bool box;
    };
    const std::string self = "$INSDIR$\\" + kit.ExeName();
    const std::vector<Case> cases = {
        {"debugging on, a launch", "/D", {{"Command", kit.ChildCommand("child.txt", 1500)}}, false},
        {"debugging off, a launch", "", {{"Command", kit.ChildCommand("child.txt", 1500)}}, false},
        {"a message box, then a launch", "/D",
         {{"Command", kit.ChildCommand("child.txt", 1500)}, {"MessageTitle", boxTitle}, {"MessageText", "Planted"}}, true},
        {"the Program Files folder and the detection entries", "/D",
         {{"Command", kit.ChildCommand("child.txt", 1500)},
          {"CheckPath", "$PROGFILES$\\NoSuchVendor\\tool.exe, \\MSI:{00000000-0000-0000-0000-000000000000}, "
                        "\\REG:HKLM\\Software\\NoSuchVendor\\Version, " + self + ";>=65535"}},
         false},
    };
    for (const Case& c : cases) {
        if (c.box && !run.windows) {
            check.Note(std::string("no box: ") + run.NoWindows().reason);
            continue;
        }
        DeleteFileW(Wide(kit.Path("child.txt")).c_str());
        writeIni(c.keys);
        RunSpec spec;
        spec.args = c.args;
        spec.folder = current;
        if (c.box) spec.boxTitle = boxTitle;
        const RunResult result = kit.Run(spec);
        if (!check.That(result.Ran(&why), std::string(c.what) + ": " + why)) break;
        check.That(kit.Exists("child.txt"), std::string(c.what) + ": the launch");
        for (const std::string& folder : {kit.Folder(), current}) {
            const std::vector<std::string> loads = LoadsBy(folder, "\\" + kit.ExeName());
            check.That(loads.empty(), std::string(c.what) + ": no planted library loaded by SETUP.EXE, but " +
                                          (loads.empty() ? std::string() : loads.front()));
        }
    }

    // While SETUP.EXE waits for its program, every module it has loaded lies in the Windows
    // folder.
    writeIni({{"Command", kit.ChildCommand("child.txt", 3000)}});
    DeleteFileW(Wide(kit.Path("child.txt")).c_str());
    RunSpec watched;
    watched.folder = current;
    watched.waitFor = kit.Path("child.txt");
    std::vector<std::string> outside;
    std::string problem;
    // SETUP.EXE is found among the processes by its image path, and its modules listed.
    watched.during = [&]() {
        DWORD ids[1024], size = 0;
        typedef BOOL(WINAPI * EnumProcessesFunction)(DWORD*, DWORD, DWORD*);
        auto enumProcesses = Kernel32Export<EnumProcessesFunction>("K32EnumProcesses");
        if (!enumProcesses || !enumProcesses(ids, sizeof ids, &size)) {
            problem = "the processes could not be listed";
            return;
        }
        const std::string image = kit.Path(kit.ExeName());
        for (DWORD i = 0; i < size / sizeof(DWORD); ++i) {
            HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
            if (!process) continue;
            wchar_t path[MAX_PATH] = L"";
            DWORD length = MAX_PATH;
            typedef BOOL(WINAPI * ImageNameFunction)(HANDLE, DWORD, LPWSTR, PDWORD);
            auto imageName = Kernel32Export<ImageNameFunction>("QueryFullProcessImageNameW");
            if (imageName && imageName(process, 0, path, &length) && _stricmp(Utf8(path).c_str(), image.c_str()) == 0) {
                outside = ModulesOutsideWindows(process, problem);
                CloseHandle(process);
                return;
            }
            CloseHandle(process);
        }
        problem = "the running SETUP.EXE was not found among the processes";
    };
    const RunResult watchedRun = kit.Run(watched);
    if (check.That(watchedRun.Ran(&why), why) && check.That(watchedRun.duringRan, "the program to start")) {
        if (!problem.empty()) check.Note(problem);
        check.That(outside.empty(), "every module of SETUP.EXE in the Windows folder, but " +
                                        (outside.empty() ? std::string() : outside.front()));
    }
    check.Note(std::to_string(sizeof kPlantedNames / sizeof kPlantedNames[0]) + " names planted in the kit and the current folder");
    return check.Result();
}

}  // namespace

void AddHardeningScenarios(std::vector<Scenario>& scenarios) {
    scenarios.push_back({"hardening/planted-libraries",
                         "no library planted in the kit folder or the current folder is loaded by SETUP.EXE",
                         PlantedLibraries});
}
