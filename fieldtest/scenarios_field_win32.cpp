// The field's odd machines: a kit folder whose name the ANSI code page cannot hold (with or
// without short names on its volume), and a kit folder this account cannot write, whose log
// goes to %TEMP%.
#include <cstdio>

#include "fieldtest/checks.h"
#include "fieldtest/fieldrun_win32.h"
#include "fieldtest/files_win32.h"
#include "fieldtest/logexpect.h"
#include "fieldtest/widetext_win32.h"
#include "launch/kitformat.h"

#include <sddl.h>  // after windows.h, which it needs

namespace {

// The same keys go into every category section, so the kit behaves the same whichever category
// SETUP.EXE picks for this machine; the [Control] section comes first and turns elevation off
// unless the caller says otherwise.
std::string EveryCategory(const std::vector<std::pair<std::string, std::string>>& keys,
                          const std::string& control = "Elevate=No") {
    std::string text = "[Control]\n" + control + "\n";
    for (const CategorySection& category : kCategorySections) text += Section(category.name, keys);
    return text;
}

// A utility name of this run's own, so that a log in %TEMP% is never another program's.
std::string OwnUtilityName(const char* stem) {
    char name[32];
    // The process id modulo 10000, padded to four digits, makes the name: stem "FTU" and pid
    // 123456 give "FTU3456.EXE", which fits in 32 bytes.
    std::snprintf(name, sizeof name, "%s%04lu.EXE", stem, GetCurrentProcessId() % 10000);
    return name;
}

// A folder name the ANSI code page cannot hold.
std::string ForeignName() {
    const char* const candidates[] = {
        "\xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBF\xD0\xBB\xD0\xB5\xD0\xBA\xD1\x82",  // Комплект (Cyrillic)
        "\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE",                  // Δοκιμή (Greek)
        "\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88",                              // セット (Japanese)
    };
    for (const char* name : candidates) {
        std::string ansi;
        // The first candidate ToAnsi cannot convert is returned; if every one converts, the empty
        // result makes the scenario skip.
        if (!ToAnsi(name, ansi)) return name;
    }
    return std::string();
}

Outcome ForeignFolderName(FieldRun& run) {
    const std::string name = ForeignName();
    if (name.empty()) return Skipped(SkipReason::NoForeignName);
    const std::string parent = run.NewFolder("foreign");
    const std::string folder = JoinPath(parent, name + " kit");
    MakeFolder(folder);
    FieldKit kit(run, folder, OwnUtilityName("FTU"));
    Checks check;
    if (!check.That(kit.AddSetup(), "SETUP.EXE to be copied into a folder named in another script"))
        return check.Result();
    kit.Write("marker.txt", "m");
    // marker.txt is written first so the FreeSpace path through $INSDIRLONG$ names a file that
    // exists.
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand()}, {"FreeSpace", "$INSDIRLONG$\\marker.txt"}}));
    wchar_t shortPath[MAX_PATH] = L"";
    // A return of 0 means failure, and a value of MAX_PATH or more means the buffer was too small;
    // both count as no short name.
    const DWORD length = GetShortPathNameW(Wide(folder).c_str(), shortPath, MAX_PATH);
    std::string shortAnsi;
    // A short form is usable only if it converts to the code page and differs from the long path;
    // an identical path means the volume made no short name.
    const bool shortNames = length && length < MAX_PATH && ToAnsi(Utf8(shortPath), shortAnsi) &&
                            Utf8(shortPath) != folder;
    const std::string tempLog = JoinPath(TempFolder(), kit.BaseName() + ".TXT");
    // Any log left by an earlier run is deleted, so the log read below can only come from this
    // run.
    DeleteFileW(Wide(tempLog).c_str());
    const RunResult result = kit.Run(RunSpec());
    std::string why;
    if (!check.That(result.Ran(&why), why)) return check.Result();
    if (shortNames) {
        // The kit is named by its short form everywhere: INI, log, $INSDIRLONG$, the launch.
        check.Lines(result.log, {Line("DISK_SPACE_OK", {"0", "$INSDIRLONG$\\marker.txt", "-1"}),
                                 Line("LAUNCHING", {kit.ChildCommand()}), Line("MAIN_EXIT")},
                    "run in a folder named in another script");
        // The child's record gives its starting folder, compared case-insensitively with the short
        // form in the code page.
        const auto record = kit.Record();
        check.That(record.count("cwd") && _stricmp(record.at("cwd").c_str(), shortAnsi.c_str()) == 0,
                   "the program to start in the kit folder's short form " + shortAnsi);
        check.Note("the volume makes short names: the kit runs by " + shortAnsi);
    } else {
        // Without a short name, SETUP.EXE cannot name its folder: it must write
        // KIT_FOLDER_NO_ANSI_NAME to %TEMP% and launch nothing, so child.txt must not exist.
        std::string log;
        ReadBytes(tempLog, log);
        check.Lines(log, {Line("KIT_FOLDER_NO_ANSI_NAME")}, "the log in %TEMP%");
        check.That(!kit.Exists("child.txt"), "no INI found, nothing launched, where no name in the code page exists");
        check.Note("the volume makes no short names: the kit folder has no name in the code page");
    }
    // The %TEMP% log is removed in both branches, since it lies outside the run's own folders.
    DeleteFileW(Wide(tempLog).c_str());
    return check.Result();
}

// The folder's access list lets everyone read and run, and no one write.
bool MakeReadOnly(const std::string& folder, bool readOnly) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The list is protected from inheritance in both cases; with readOnly false it grants everyone
    // full access again, which undoes the read-only list.
    const wchar_t* sddl = readOnly ? L"D:P(A;OICI;0x1200a9;;;WD)" : L"D:P(A;OICI;FA;;;WD)";
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    const BOOL done = SetFileSecurityW(Wide(folder).c_str(), DACL_SECURITY_INFORMATION, descriptor);
    // The descriptor from ConvertStringSecurityDescriptorToSecurityDescriptorW is freed with
    // LocalFree whether or not SetFileSecurityW succeeded.
    LocalFree(descriptor);
    return done != FALSE;
}

Outcome ReadOnlyKitFolder(FieldRun& run) {
    FieldKit kit(run, run.NewFolder("read-only"), OwnUtilityName("FTR"));
    Checks check;
    if (!check.That(kit.AddSetup(), "SETUP.EXE to be copied")) return check.Result();
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand("child.txt")}}));
    const std::string probe = kit.Path("probe.txt");
    const bool applied = MakeReadOnly(kit.Folder(), true);
    // The probe write tests whether the access list really stops this account; if it still can
    // write, the folder is unfit for the scenario.
    const bool writable = WriteBytes(probe, "p");
    if (!applied || writable) {
        // Full access is restored before skipping, so the folder can still be removed.
        MakeReadOnly(kit.Folder(), false);
        if (run.OnWine()) return SkippedOnWine(WineDifference::AccessLists);
        return Skipped(SkipReason::NoUnwritableFolder);
    }
    const std::string tempLog = JoinPath(TempFolder(), kit.BaseName() + ".TXT");
    DeleteFileW(Wide(tempLog).c_str());
    const RunResult result = kit.Run(RunSpec());
    // Access is restored right after the run, before any check, so the kit folder can be cleaned
    // up whatever the checks find.
    MakeReadOnly(kit.Folder(), false);
    std::string why;
    if (check.That(result.Ran(&why), why)) {
        std::string log;
        ReadBytes(tempLog, log);
        // The log in %TEMP% must name the kit folder, show the /D argument, and report the
        // category matching the account's administrator rights.
        check.Lines(log, {Line("LOG_OF_KIT_IN_TEMP", {kit.AnsiFolder()}), Line("COMMAND_LINE", {"/D"}),
                          Line("OPERATING_SYSTEM", {kCategorySections[run.machine.administrator ? kNtPrivilegedCategory
                                                                                               : kNtNonPrivilegedCategory].name})},
                    "the log of a kit folder nobody can write");
        check.That(!kit.Exists(kit.BaseName() + ".TXT"), "no log in the kit folder");
    }
    DeleteFileW(Wide(tempLog).c_str());
    return check.Result();
}

}  // namespace

// Both scenarios are registered with their names, the descriptions shown with their outcomes, and
// the functions that run them.
void AddFieldScenarios(std::vector<Scenario>& scenarios) {
    scenarios.push_back({"field/foreign-folder-name",
                         "a kit folder the ANSI code page cannot name runs by its short name, or logs why it cannot",
                         ForeignFolderName});
    scenarios.push_back({"field/read-only-kit", "a kit folder the user cannot write logs to %TEMP%", ReadOnlyKitFolder});
}
