#include "fieldtest/fieldrun_win32.h"

#include <cstdio>

#include "fieldtest/files_win32.h"
#include "fieldtest/widetext_win32.h"

namespace {

// The record's key=value lines.
std::map<std::string, std::string> KeyValues(const std::string& bytes) {
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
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
    return dot == std::string::npos ? exeName_ : exeName_.substr(0, dot);
}

std::string FieldKit::Path(const std::string& name) const { return JoinPath(folder_, name); }

std::string FieldKit::AnsiFolder() const { return AnsiPath(folder_); }

bool FieldKit::AddSetup() { return CopyOneFile(run_.setupPath, Path(exeName_)); }

bool FieldKit::WriteIni(const std::string& text) {
    std::string bytes;
    for (char c : text) {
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
    std::snprintf(arguments, sizeof arguments, " sleep=%u exit=%lu", sleepMs, exitCode);
    return "\"" + run_.AnsiProgram("CHILD.EXE") + "\" record=" + record + arguments +
           (more.empty() ? "" : " " + more);
}

std::string FieldKit::Log() const { return Read(BaseName() + ".TXT"); }

RunResult FieldKit::Run(const RunSpec& spec) {
    RunResult result;
    const std::string logPath = Path(BaseName() + ".TXT");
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
        const ProgramEnd end = WaitForProgram(setup.process, spec.timeoutMs);
        result.ended = end.ended;
        result.exitCode = end.exitCode;
        if (!end.ended) result.failure = "ended by the field test after its time limit";
    } else {
        result.failure = setup.failure;
    }
    result.seconds = (GetTickCount() - began) / 1000.0;
    if (closer.Started()) WaitForProgram(closer.process, 10000);
    result.log = Read(BaseName() + ".TXT");
    std::string box;
    ReadBytes(boxRecord, box);
    result.box = KeyValues(box);
    return result;
}

// ----- FieldRun

std::string FieldRun::Program(const char* name) const { return JoinPath(programFolder, name); }

std::string FieldRun::AnsiProgram(const char* name) const { return AnsiPath(Program(name)); }

std::string FieldRun::NewFolder(const std::string& name) {
    char number[16];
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
