/*
 * Builds and runs the field test's kits. FieldRun hands out numbered folders and, through NewKit,
 * kits that hold a copy of the SETUP.EXE under test. FieldKit writes the kit's INI and files and
 * builds child command lines. Its Run starts SETUP.EXE, with CLOSEBOX.EXE beside it when a box
 * title is given, waits for it, and gathers the log, exit code and box record into a RunResult.
 * ExpectEntries combines these to check how SETUP.EXE logs a list of check entries.
 */
#include "fieldtest/fieldrun_win32.h"

#include <cstdio>

#include "fieldtest/checks.h"
#include "fieldtest/files_win32.h"
#include "fieldtest/logexpect.h"
#include "launch/kitformat.h"
#include "fieldtest/widetext_win32.h"

namespace {

// The record's key=value lines.
std::map<std::string, std::string> KeyValues(const std::string& bytes) {
    std::map<std::string, std::string> values;
    for (const std::string& line : LogLines(bytes)) {
        const std::size_t equals = line.find('=');
        // Lines without '=' are skipped, and the value keeps any later '=': "a=b=c" gives key "a"
        // and value "b=c". When a key repeats, emplace keeps its first value.
        if (equals != std::string::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return values;
}

}  // namespace

Outcome Skipped(SkipReason reason) {
    Outcome outcome;
    outcome.verdict = Verdict::Skipped;
    outcome.reason = SkipReasonText(reason);
    return outcome;
}

Outcome SkippedOnWine(WineDifference difference) {
    Outcome outcome = Skipped(WineDifferenceOf(difference).skip);
    return outcome;
}

std::string Section(const char* name, const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string text = std::string("[") + name + "]\n";
    for (const auto& key : keys) text += key.first + "=" + key.second + "\n";
    return text;
}

namespace {

// An entry as its log line shows it: the text without a ";N" number part, and the number (-1
// when there is none; a detection entry keeps its ";>=V" and shows -1).
std::pair<std::string, std::string> Shown(const std::string& entry) {
    const std::size_t semicolon = entry.rfind(';');
    // rfind takes the last semicolon, so only the last part can be the number. "C:\X;12" splits
    // into "C:\X" and "12", while "C:\X;>=5" and "C:\X" stay whole with "-1".
    if (semicolon == std::string::npos || entry.compare(semicolon, 3, ";>=") == 0) return {entry, "-1"};
    return {entry.substr(0, semicolon), entry.substr(semicolon + 1)};
}

std::string Joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) text += (text.empty() ? "" : ", ") + entry;
    return text;
}

}  // namespace

void ExpectEntries(FieldRun& run, const std::string& name,
                   const std::vector<std::pair<std::string, bool>>& entries, Checks& check) {
    FieldKit kit = run.NewKit(name);
    std::vector<std::string> missing, found, lines;
    // Entries that must not be found go to CheckPath and those that must be found go to FreeSpace,
    // each in the caller's order. The logged index is the position within its own list:
    // {A,false},{B,true},{C,false} expect CHECK_PATH_FAILED 0 A and 1 C, then DISK_SPACE_OK 0 B.
    for (const auto& entry : entries) (entry.second ? found : missing).push_back(entry.first);
    for (std::size_t i = 0; i < missing.size(); ++i) {
        const auto shown = Shown(missing[i]);
        lines.push_back(Line("CHECK_PATH_FAILED", {std::to_string(i), shown.first, shown.second}));
    }
    // The expected order is every CheckPath failure, then PACKAGE_NOT_INSTALLED, then each
    // FreeSpace pass and its completion, then the launch of the child.
    lines.push_back(Line("PACKAGE_NOT_INSTALLED"));
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto shown = Shown(found[i]);
        lines.push_back(Line("DISK_SPACE_OK", {std::to_string(i), shown.first, shown.second}));
    }
    lines.push_back(Line("DISK_SPACE_COMPLETED"));
    lines.push_back(Line("LAUNCHING", {kit.ChildCommand()}));
    std::string ini = "[Control]\nElevate=No\n";
    // Every category section in kCategorySections gets the same Command, CheckPath and FreeSpace
    // keys.
    for (const CategorySection& category : kCategorySections)
        ini += Section(category.name, {{"Command", kit.ChildCommand()}, {"CheckPath", Joined(missing)},
                                       {"FreeSpace", Joined(found)}});
    kit.WriteIni(ini);
    const RunResult result = kit.Run(RunSpec());
    std::string why;
    // The log is compared only when SETUP.EXE both started and ended. Otherwise the reason from
    // Ran becomes the failure.
    if (check.That(result.Ran(&why), why))
        check.Lines(result.log, lines, "CheckPath=" + Joined(missing) + " FreeSpace=" + Joined(found));
}

bool RunResult::Ran(std::string* what) const {
    if (started && ended) return true;
    if (what) *what = started ? "SETUP.EXE did not end within its time: " + failure
                              : "SETUP.EXE did not start: " + failure;
    return false;
}

// ----- FieldKit

FieldKit::FieldKit(FieldRun& run, const std::string& folder, const std::string& exeName)
    : run_(run), folder_(folder), exeName_(exeName) {}

std::string FieldKit::BaseName() const {
    const std::size_t dot = exeName_.rfind('.');
    // Only the last extension is dropped: "SETUP.EXE" gives "SETUP", and a name without a dot
    // stays as it is. The INI and the .TXT log are named from this base.
    return dot == std::string::npos ? exeName_ : exeName_.substr(0, dot);
}

std::string FieldKit::Path(const std::string& name) const { return JoinPath(folder_, name); }

std::string FieldKit::AnsiFolder() const { return AnsiPath(folder_); }

bool FieldKit::AddSetup() { return CopyOneFile(run_.setupPath, Path(exeName_)); }

bool FieldKit::WriteIni(const std::string& text) {
    std::string bytes;
    for (char c : text) {
        // Every '\n' gets a '\r' before it, so "a\nb\n" is written as "a\r\nb\r\n".
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return Write(BaseName() + ".INI", bytes);
}

bool FieldKit::Write(const std::string& name, const std::string& bytes) {
    return WriteBytes(Path(name), bytes);
}

std::string FieldKit::Read(const std::string& name) const {
    std::string bytes;
    ReadBytes(Path(name), bytes);
    return bytes;
}

bool FieldKit::Exists(const std::string& name) const { return PathExists(Path(name)); }

std::map<std::string, std::string> FieldKit::Record(const std::string& name) const {
    return KeyValues(Read(name));
}

std::string FieldKit::ChildCommand(const std::string& record, unsigned sleepMs,
                                   unsigned long exitCode, const std::string& more) const {
    char arguments[96];
    // The result reads as the quoted CHILD.EXE path, then record=child.txt sleep=0 exit=0, then
    // `more` after a space when it is given.
    std::snprintf(arguments, sizeof arguments, " sleep=%u exit=%lu", sleepMs, exitCode);
    return "\"" + run_.AnsiProgram("CHILD.EXE") + "\" record=" + record + arguments +
           (more.empty() ? "" : " " + more);
}

std::string FieldKit::Log() const { return Read(BaseName() + ".TXT"); }

RunResult FieldKit::Run(const RunSpec& spec) {
    RunResult result;
    const std::string logPath = Path(BaseName() + ".TXT");
    // Unless keepLog is set, the old log is deleted so the log holds only this run. The box record
    // is always deleted, so an earlier run's record is never read as this one's.
    if (!spec.keepLog) DeleteFileW(Wide(logPath).c_str());
    const std::string boxFolder = spec.boxFolder.empty() ? folder_ : spec.boxFolder;
    const std::string boxRecord = JoinPath(boxFolder, "closebox.txt");
    DeleteFileW(Wide(boxRecord).c_str());

    StartedProgram closer;
    if (!spec.boxTitle.empty()) {
        char timeout[16];
        std::snprintf(timeout, sizeof timeout, "%lu", spec.timeoutMs);
        std::string arguments = "\"" + spec.boxTitle + "\" closebox.txt " + timeout;
        if (!spec.boxProbe.empty()) arguments += " \"" + spec.boxProbe + "\"";
        ProgramStart start;
        start.commandLine = CommandLineOf(run_.Program("CLOSEBOX.EXE"), arguments);
        start.folder = boxFolder;
        // CLOSEBOX.EXE starts the way SETUP.EXE does, except that a hidden-station start becomes a
        // plain one.
        start.as = spec.as == StartAs::HiddenStation ? StartAs::Plain : spec.as;
        StartProgram(start, closer);
    }

    ProgramStart start;
    start.commandLine = CommandLineOf(Path(exeName_), spec.args);
    start.folder = spec.folder.empty() ? folder_ : spec.folder;
    start.as = spec.as;
    start.environment = spec.environment;
    const DWORD began = GetTickCount();
    StartedProgram setup;
    StartProgram(start, setup);
    result.started = setup.Started();
    if (result.started) {
        // Checks for waitFor every 50 ms, up to timeoutMs, and calls during at most once. If
        // SETUP.EXE ends first, the loop stops and duringRan stays false.
        if (!spec.waitFor.empty() && spec.during) {
            for (DWORD waited = 0; waited < spec.timeoutMs; waited += 50) {
                if (PathExists(spec.waitFor)) {
                    spec.during();
                    result.duringRan = true;
                    break;
                }
                if (WaitForSingleObject(setup.process.Get(), 50) == WAIT_OBJECT_0) break;
            }
        }
        // The wait is given the whole timeoutMs again, not what is left after the polling above.
        const ProgramEnd end = WaitForProgram(setup.process, spec.timeoutMs);
        result.ended = end.ended;
        result.exitCode = end.exitCode;
        if (!end.ended) result.failure = "ended by the field test after its time limit";
    } else {
        result.failure = setup.failure;
    }
    // GetTickCount counts milliseconds, and the unsigned subtraction stays right across a wrap of
    // the counter.
    result.seconds = (GetTickCount() - began) / 1000.0;
    // CLOSEBOX.EXE gets up to 10 s to finish after SETUP.EXE, before its record is read.
    if (closer.Started()) WaitForProgram(closer.process, 10000);
    result.log = Read(BaseName() + ".TXT");
    std::string box;
    ReadBytes(boxRecord, box);
    result.box = KeyValues(box);
    return result;
}

// ----- FieldRun

Outcome FieldRun::NoWindows() const {
    return OnWine() ? SkippedOnWine(WineDifference::EmulatedDesktop) : Skipped(SkipReason::NoWindows);
}

std::string FieldRun::Program(const char* name) const { return JoinPath(programFolder, name); }

std::string FieldRun::AnsiProgram(const char* name) const { return AnsiPath(Program(name)); }

std::string FieldRun::NewFolder(const std::string& name) {
    char number[16];
    // The counter makes each folder name unique in the run and keeps the folders in order: the
    // third call with "a/b" makes "03-a-b" under root. Every '/' in the joined path becomes '-',
    // so a scenario name with a slash stays a single folder.
    std::snprintf(number, sizeof number, "%02u-", ++counter_);
    std::string folder = JoinPath(root, number + name);
    for (char& c : folder)
        if (c == '/') c = '-';
    MakeFolder(folder);
    return folder;
}

FieldKit FieldRun::NewKit(const std::string& name, const std::string& exeName) {
    FieldKit kit(*this, NewFolder(name), exeName);
    kit.AddSetup();
    return kit;
}
