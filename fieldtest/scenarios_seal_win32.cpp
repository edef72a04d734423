// The seal: a sealed run holds its INI (no one saves, renames or deletes it), obeys only what
// it checked when a folder above the kit is renamed and replaced or a junction in its path is
// retargeted, and refuses a changed kit; the profile API and the portable INI reader (which a
// sealed run may read its keys with) agree on a kit's INI. Each scenario seals its own copy of
// SETUP.EXE; a signed --setup cannot be sealed, and the scenarios are skipped.
#include <cstring>
#include <functional>

#include "fieldtest/checks.h"
#include "fieldtest/fieldrun_win32.h"
#include "fieldtest/files_win32.h"
#include "fieldtest/logexpect.h"
#include "fieldtest/sealkit_win32.h"
#include "fieldtest/widetext_win32.h"
#include "host/handle_win32.h"
#include "host/inifile.h"
#include "identity/sealcheck.h"
#include "launch/kitformat.h"

#include <winioctl.h>  // after windows.h, which it needs

namespace {

// Every category section runs the same keys.
std::string EveryCategory(const std::vector<std::pair<std::string, std::string>>& keys) {
    // Writes the control section header literally as [Control] with Elevate=No, then one section
    // for each category, each with the same keys.
    std::string text = "[Control]\nElevate=No\n";
    for (const CategorySection& category : kCategorySections) text += Section(category.name, keys);
    return text;
}

// SealKit fills problem on failure, and the check records that text; the check's result is
// returned so callers can stop at once.
bool SealedKit(FieldKit& kit, Checks& check) {
    std::string problem;
    return check.That(SealKit(kit, problem), "the kit's copy of SETUP.EXE to be sealed: " + problem);
}

// GetLastError is read while the result is formatted, so this must be called right after the
// attempted Windows call, as every caller here does, before anything else can change the last
// error.
std::string Attempt(BOOL done) { return done ? std::string("done") : "refused, error " + std::to_string(GetLastError()); }

// Seals the kit and launches a child that writes child.txt. While the sealed run waits for it, the
// test tries to open the INI for writing, rename it, delete it and rename the kit folder. Each
// attempt must be refused, and after the run the INI must be renamable again.
Outcome HeldIni(FieldRun& run) {
    if (run.setupSigned) return Skipped(SkipReason::SignedSetup);
    FieldKit kit = run.NewKit("seal-held");
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand("child.txt", 3000)}}));
    Checks check;
    if (!SealedKit(kit, check)) return check.Result();
    const std::string ini = kit.Path(kit.BaseName() + ".INI");
    std::string write, rename, remove, folder;
    RunSpec spec;
    spec.waitFor = kit.Path("child.txt");
    spec.during = [&]() {
        // All three share modes are granted, so a refusal can only come from a handle SETUP.EXE
        // holds, not from this open's own sharing.
        Handle file(CreateFileW(Wide(ini).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        write = Attempt(file.IsSet());
        file.Close();
        const BOOL renamed = MoveFileW(Wide(ini).c_str(), Wide(ini + ".moved").c_str());
        rename = Attempt(renamed);
        // A successful rename is undone at once, so the delete and the folder rename act on the
        // INI's real path.
        if (renamed) MoveFileW(Wide(ini + ".moved").c_str(), Wide(ini).c_str());
        remove = Attempt(DeleteFileW(Wide(ini).c_str()));
        // The folder rename is undone the same way, so the run and the later checks still find the
        // kit where it was.
        const BOOL moved = MoveFileW(Wide(kit.Folder()).c_str(), Wide(kit.Folder() + "-moved").c_str());
        folder = Attempt(moved);
        if (moved) MoveFileW(Wide(kit.Folder() + "-moved").c_str(), Wide(kit.Folder()).c_str());
    };
    const RunResult result = kit.Run(spec);
    std::string why;
    // If duringRan is false the attempts were never made and their strings are empty, so the
    // checks below would pass without testing anything.
    if (!check.That(result.Ran(&why), why) || !check.That(result.duringRan, "the sealed run to launch its program"))
        return check.Result();
    check.Lines(result.log, {Line("LAUNCHING", {kit.ChildCommand("child.txt", 3000)}), Line("MAIN_EXIT")},
                "sealed run");
    check.That(write != "done", "the INI not to open for writing while the sealed run waits");
    check.That(rename != "done", "the INI not to be renamed while the sealed run waits");
    check.That(remove != "done", "the INI not to be deleted while the sealed run waits");
    check.That(folder != "done", "the kit folder not to be renamed while the sealed run waits");
    check.Note("write " + write + ", rename " + rename + ", delete " + remove + ", folder rename " + folder);
    // Once the run has ended, the INI is free again.
    const BOOL renamed = MoveFileW(Wide(ini).c_str(), Wide(ini + ".after").c_str());
    check.That(renamed != FALSE, "the INI to be free once the run ended");
    // Restores the original name, leaving the kit as it was.
    if (renamed) MoveFileW(Wide(ini + ".after").c_str(), Wide(ini).c_str());
    return check.Result();
}

// First shows that a sealed kit still runs as an unsealed one would. Then the INI is rewritten
// with a different command and run with /D /Q. The log must report the INI by name with the
// ChangedSize reason, the exit code must be 323, and neither command may have run.
Outcome ChangedKit(FieldRun& run) {
    if (run.setupSigned) return Skipped(SkipReason::SignedSetup);
    FieldKit kit = run.NewKit("seal-changed");
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand()}}));
    Checks check;
    if (!SealedKit(kit, check)) return check.Result();
    RunSpec plain;
    RunResult result = kit.Run(plain);
    std::string why;
    if (!check.That(result.Ran(&why), why)) return check.Result();
    check.That(kit.Exists("child.txt"), "the sealed kit to run as unsealed");
    // Removed so that any launch by the second run would also show up as child.txt.
    DeleteFileW(Wide(kit.Path("child.txt")).c_str());
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand("changed.txt")}}));
    const std::string ini = kit.BaseName() + ".INI";
    RunSpec changed;
    changed.args = "/D /Q";
    result = kit.Run(changed);
    if (!check.That(result.Ran(&why), why)) return check.Result();
    // The expected reason is ChangedSize, so the rewritten INI must differ in length from the
    // sealed one.
    check.Lines(result.log, {Line("KIT_SEAL_BROKEN", {ini + " " + SealMismatchText(SealMismatchReason::ChangedSize)}),
                             Line("MAIN_EXIT")}, "/D /Q run of the changed kit");
    check.That(result.exitCode == 323, "/Q exit code 323, got " + std::to_string(result.exitCode));
    check.That(!kit.Exists("changed.txt") && !kit.Exists("child.txt"), "nothing launched from a changed kit");
    return check.Result();
}

// A kit in <scenario>\parent\kit, sealed, whose box holds the run between its checks and its
// launch; while the box shows, `attack` does what a user with write access to the parent's
// folder would. The run must start nothing in the attacker's folder.
struct Attack {
    std::string planted;  // the attacker's kit folder, where nothing may start
    std::string note;     // what the system did with the attack
    // True when the system refused the attack; the run is then expected to launch from the kit
    // folder as usual.
    bool refused = false;
};

// Copies SETUP.EXE into kitFolder and gives every section a command and a message box titled with
// the scenario name and process id, then seals the kit. Run is given the box's title, folder,
// probe and wait file along with the attack. The checks afterwards depend on whether the attack
// was refused.
Outcome AttackDuringBox(FieldRun& run, const std::string& name, const std::string& kitFolder,
                        const std::string& attackerFolder, std::function<void(Attack&)> attack) {
    FieldKit kit(run, kitFolder, "SETUP.EXE");
    Checks check;
    if (!check.That(kit.AddSetup(), "SETUP.EXE to be copied into " + kitFolder)) return check.Result();
    const std::string title = "Field test " + name + " " + std::to_string(GetCurrentProcessId());
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand()}, {"MessageTitle", title}, {"MessageText", "Sealed"}}));
    if (!SealedKit(kit, check)) return check.Result();
    Attack done;
    RunSpec spec;
    spec.boxTitle = title;
    spec.boxFolder = attackerFolder;
    spec.boxProbe = kit.ChildCommand("probe.txt", 3000);
    spec.waitFor = JoinPath(attackerFolder, "closebox.txt");
    // The attack writes into done, which is captured by reference, so its outcome can be read once
    // Run returns.
    spec.during = [&]() { attack(done); };
    const RunResult result = kit.Run(spec);
    std::string why;
    if (!check.That(result.Ran(&why), why) || !check.That(result.duringRan, "the sealed run's box to show"))
        return check.Result();
    check.Note(done.note);
    if (done.refused) {
        // A refused attack leaves the original path intact, so child.txt must appear in the kit
        // folder.
        check.That(PathExists(JoinPath(kitFolder, "child.txt")), "the run to launch as ever once the attack was refused");
        return check.Result();
    }
    // For a parent rename, planted is the same path as kitFolder, which now names the replacement
    // folder; this checks that nothing launched at the old path after the switch.
    check.That(!PathExists(JoinPath(done.planted, "child.txt")),
               "nothing started in the folder put in the kit's place, but the program started there");
    check.That(!PathExists(JoinPath(done.planted, "planted.txt")), "the planted INI's command not to run");
    return check.Result();
}

// The attacker's kit folder: an INI of its own that launches the child recording planted.txt.
void PlantKit(FieldRun& run, const std::string& folder) {
    MakeFolder(folder);
    std::string ini = EveryCategory({{"Command", "\"" + run.AnsiProgram("CHILD.EXE") + "\" record=planted.txt"}});
    std::string bytes;
    // Converts each \n to \r\n, so the planted INI has CR LF line endings.
    for (char c : ini) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Named SETUP.INI to match the SETUP.EXE that the attacked kit runs.
    WriteBytes(JoinPath(folder, "SETUP.INI"), bytes);
}

// Builds scenario\parent\kit and scenario\attacker. While the box shows, the attack renames parent
// to parent-moved and, if that works, recreates parent and plants a kit at the old kit path. A run
// that reopened its files by path would then find the planted INI.
Outcome ParentRename(FieldRun& run) {
    if (run.setupSigned) return Skipped(SkipReason::SignedSetup);
    if (!run.windows) return run.NoWindows();
    const std::string scenario = run.NewFolder("seal-parent-rename");
    const std::string parent = JoinPath(scenario, "parent"), kitFolder = JoinPath(parent, "kit");
    const std::string attacker = JoinPath(scenario, "attacker");
    MakeFolder(parent);
    MakeFolder(kitFolder);
    MakeFolder(attacker);
    Outcome outcome = AttackDuringBox(run, "parent", kitFolder, attacker, [&](Attack& attack) {
        attack.planted = kitFolder;
        // The rename may be refused while the sealed run holds files under the folder; that is
        // recorded as a refusal, not as a failure.
        if (!MoveFileW(Wide(parent).c_str(), Wide(parent + "-moved").c_str())) {
            attack.refused = true;
            attack.note = "the system refused to rename the kit's parent folder (error " +
                          std::to_string(GetLastError()) + ")";
            return;
        }
        attack.note = "the system renamed the kit's parent folder";
        MakeFolder(parent);
        PlantKit(run, kitFolder);
    });
    return outcome;
}

// Makes `junction` a junction to `target` (an existing folder), or retargets it.
bool SetJunction(const std::string& junction, const std::string& target, DWORD& error) {
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory. FILE_FLAG_OPEN_REPARSE_POINT opens
    // the junction itself rather than its target, so a second call retargets the junction. Share
    // mode 0 asks for exclusive access.
    Handle folder(CreateFileW(Wide(junction).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder.IsSet()) {
        error = GetLastError();
        return false;
    }
    const std::wstring substitute = L"\\??\\" + Wide(target), print = Wide(target);
    // A mount-point reparse buffer has 8 header bytes (tag, data length, reserved), 8 bytes of
    // name offsets and lengths, then both names, each followed by a NUL. For a 9-character target
    // the substitute is 13 characters and the buffer is 16 + (13 + 9 + 2) * 2 = 64 bytes.
    std::string buffer(8 + 8 + (substitute.size() + print.size() + 2) * sizeof(wchar_t), '\0');
    auto* data = reinterpret_cast<unsigned char*>(&buffer[0]);
    // Writes a 16-bit value in little-endian order; the zero-filled buffer already supplies the
    // reserved field and both terminating NULs.
    auto put16 = [&](std::size_t at, std::size_t value) {
        data[at] = static_cast<unsigned char>(value & 0xFF);
        data[at + 1] = static_cast<unsigned char>(value >> 8);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data, &tag, 4);
    // The length of everything after the 8-byte header: 56 in the 64-byte example.
    put16(4, buffer.size() - 8);                                     // ReparseDataLength
    put16(8, 0);                                                     // SubstituteNameOffset
    put16(10, substitute.size() * sizeof(wchar_t));                  // SubstituteNameLength
    // Offsets are counted from the start of the name area; the print name follows the substitute's
    // NUL, at 28 in the example.
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));            // PrintNameOffset
    put16(14, print.size() * sizeof(wchar_t));                       // PrintNameLength
    std::memcpy(data + 16, substitute.c_str(), substitute.size() * sizeof(wchar_t));
    std::memcpy(data + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(), print.size() * sizeof(wchar_t));
    DWORD returned = 0;
    if (!DeviceIoControl(folder.Get(), FSCTL_SET_REPARSE_POINT, data, DWORD(buffer.size()), nullptr, 0, &returned, nullptr)) {
        error = GetLastError();
        return false;
    }
    return true;
}

// Creates real\kit, other, an empty folder named link, and attacker, makes link a junction to
// real, and runs the kit through link\kit. While the box shows, the attack retargets link to
// other, where a planted kit waits. The run must start nothing there.
Outcome JunctionRetargeted(FieldRun& run) {
    if (run.setupSigned) return Skipped(SkipReason::SignedSetup);
    if (!run.windows) return run.NoWindows();
    const std::string scenario = run.NewFolder("seal-junction");
    const std::string real = JoinPath(scenario, "real"), other = JoinPath(scenario, "other");
    const std::string junction = JoinPath(scenario, "link"), attacker = JoinPath(scenario, "attacker");
    for (const std::string& folder : {real, JoinPath(real, "kit"), other, junction, attacker}) MakeFolder(folder);
    DWORD error = 0;
    // Where junctions cannot be made, the empty link folder is removed and the scenario is
    // skipped: on Wine as a known difference, elsewhere with the error text in the note.
    if (!SetJunction(junction, real, error)) {
        RemoveDirectoryW(Wide(junction).c_str());
        if (run.OnWine()) return SkippedOnWine(WineDifference::Junctions);
        Outcome skipped = Skipped(SkipReason::NoJunctionsOnVolume);
        skipped.note = "FSCTL_SET_REPARSE_POINT: " + ErrorText(error);
        return skipped;
    }
    // Planted before the run, so once link is retargeted, link\kit names a complete kit.
    PlantKit(run, JoinPath(other, "kit"));
    Outcome outcome = AttackDuringBox(run, "junction", JoinPath(junction, "kit"), attacker, [&](Attack& attack) {
        attack.planted = JoinPath(other, "kit");
        DWORD retargetError = 0;
        if (!SetJunction(junction, other, retargetError)) {
            attack.refused = true;
            attack.note = "the junction could not be retargeted (error " + std::to_string(retargetError) + ")";
            return;
        }
        attack.note = "the junction in the kit's path was retargeted to another folder";
    });
    RemoveDirectoryW(Wide(junction).c_str());  // the junction, not what it names
    return outcome;
}

// The profile API and the portable reader on the same INI bytes, every key of the kit format.
Outcome ProfileApiAgrees(FieldRun& run) {
    const std::string folder = run.NewFolder("seal-profile");
    const std::string path = JoinPath(folder, "SETUP.INI");
    struct Case {
        const char* name;
        std::string bytes;
        bool wineSkipsMark;  // a UTF-8 byte-order mark: Wine's profile API skips it
    };
    std::string accented;
    ToAnsi("Caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu", accented);  // empty where the code page lacks them
    std::string utf16 = "\xFF\xFE";
    // Appending a zero byte after each ASCII character gives its little-endian UTF-16 form,
    // following the two mark bytes.
    for (char c : std::string("[Windows NT - Privileged]\r\nCommand=setup.exe /q\r\nMessageText=Hello\r\n"))
        utf16 += std::string(1, c) + '\0';
    // The cases cover letter case and blanks around names, a commented-out line, quotes and a
    // repeated key, ANSI code-page letters, UTF-16 text and a UTF-8 mark.
    const std::vector<Case> cases = {
        {"a plain kit", "[Control]\r\nLog=Yes\r\n[Windows NT - Privileged]\r\nCommand=a.exe\r\nVisible=No\r\n", false},
        {"names in other letter case and blanks", "[ windows nt - PRIVILEGED ]\r\n command = b.exe \r\n", false},
        {"quotes, comments and repeated keys",
         "[Windows NT - Privileged]\r\n;Command=x.exe\r\nCommand=\"c.exe\"\r\nCommand=d.exe\r\nMessageTitle='t'\r\n", false},
        {"the ANSI code page's letters", "[Windows NT - Privileged]\r\nMessageText=" + accented + "\r\n", false},
        {"UTF-16 with its byte-order mark", utf16, false},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF[Windows NT - Privileged]\r\nCommand=e.exe\r\n", true},
    };
    Checks check;
    const std::string ansiPath = AnsiPath(path);
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        // The reader is given the process's ANSI code page, which the A profile functions also
        // use, so both decode the same bytes the same way.
        const IniFile reader = IniFile::Parse(c.bytes, int(GetACP()));
        std::vector<std::pair<std::string, std::string>> questions;
        // Control keys are asked only in the control section; every other key is asked in each
        // category section.
        for (const KitKey& key : kKitKeys) {
            if (key.section == KeySection::Control) {
                questions.push_back({kControlSection, key.name});
                continue;
            }
            for (const CategorySection& category : kCategorySections) questions.push_back({category.name, key.name});
        }
        bool differs = false;
        std::string first;
        for (const auto& question : questions) {
            char buffer[kIniValueBufferSize];
            // Both sides get the same "(default)" default, so a key found on one side but not the
            // other shows up as a difference.
            const DWORD length = GetPrivateProfileStringA(question.first.c_str(), question.second.c_str(), "(default)",
                                                          buffer, sizeof buffer, ansiPath.c_str());
            // The returned length excludes the terminating NUL, so the string holds exactly the
            // copied characters.
            const std::string system(buffer, length);
            const std::string portable =
                reader.ProfileString(question.first.c_str(), question.second.c_str(), "(default)").text;
            // Only the first difference is kept for the message; any later one only leaves differs
            // set.
            if (system != portable && !differs) {
                differs = true;
                first = "[" + question.first + "] " + question.second + ": the profile API answers '" + system +
                        "', the reader '" + portable + "'";
            }
        }
        // On Wine the UTF-8 mark case must differ, and the known difference is noted. On Windows,
        // and for every other case, all answers must match.
        if (c.wineSkipsMark && run.OnWine()) {
            check.That(differs, std::string(c.name) + ": Wine's profile API to skip the mark, which Windows reads as text");
            check.Note(std::string(c.name) + ": " + WineDifferenceOf(WineDifference::Utf8Mark).subject +
                       ", Wine's answer expected");
        } else {
            check.That(!differs, std::string(c.name) + ": the same answers, but " + first);
        }
    }
    return check.Result();
}

}  // namespace

// Appends the five seal scenarios under seal/, each with its description and the function that
// runs it.
void AddSealScenarios(std::vector<Scenario>& scenarios) {
    scenarios.push_back({"seal/held-ini", "a sealed run's INI and folder cannot be saved, renamed or deleted while it waits",
                         HeldIni});
    scenarios.push_back({"seal/changed-kit", "a sealed kit runs as unsealed; once changed it launches nothing and /Q exits 323",
                         ChangedKit});
    scenarios.push_back({"seal/parent-rename", "a parent folder renamed and replaced during a sealed run changes nothing it obeys",
                         ParentRename});
    scenarios.push_back({"seal/junction", "a junction in the kit's path retargeted during a sealed run changes nothing it obeys",
                         JunctionRetargeted});
    scenarios.push_back({"seal/profile-api", "the profile API and the portable INI reader agree on a kit's INI",
                         ProfileApiAgrees});
}
