// FIELDTEST.EXE: runs the scenarios against the SETUP.EXE beside it (or --setup's) in fresh kit
// folders under %TEMP%, writes the report to the console and beside itself (or to %TEMP% where
// its folder is read-only), and cleans up. Started from Explorer, its console is its own: it
// waits for a key before the window closes. Exit code 0 only when no scenario failed, 1 when
// one did, 2 for a usage error or a SETUP.EXE it cannot test.
#include <conio.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "fieldtest/fieldrun_win32.h"
#include "fieldtest/files_win32.h"
#include "fieldtest/machine_win32.h"
#include "fieldtest/widetext_win32.h"
#include "host/dllloader.h"
#include "identity/imageseal.h"

#include <shellapi.h>  // after windows.h, which it needs

#ifndef FIELDTEST_VERSION
#define FIELDTEST_VERSION "unknown"
#endif

namespace {

std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; words && i < count; ++i) arguments.push_back(Utf8(words[i]));
    if (words) LocalFree(words);
    return arguments;
}

std::string OwnFolder() {
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return FolderOf(Utf8(std::wstring(path, length)));
}

std::string FullPath(const std::string& path) {
    wchar_t full[32768];
    const DWORD length = GetFullPathNameW(Wide(path).c_str(), 32768, full, nullptr);
    return length && length < 32768 ? Utf8(std::wstring(full, length)) : path;
}

// Console text in UTF-8 (the report's own code page), lines as they come.
void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The report's texts that quote the run log are in the ANSI code page.
void ExcerptsToUtf8(Outcome& outcome) {
    for (std::string& line : outcome.excerpt) line = AnsiToUtf8(line);
}

// Whether the SETUP.EXE can be tested, and how it stands: an unsealed build, or a signed copy.
bool CheckSetup(FieldRun& run, std::string& state, std::string& problem) {
    std::string image;
    if (!ReadBytes(run.setupPath, image) || image.empty()) {
        problem = run.setupPath + " cannot be read";
        return false;
    }
    const PeSignature signature = AuthenticodeSignatureOf(image);
    if (signature == PeSignature::NotPortableExecutable) {
        problem = run.setupPath + " is not a Windows program";
        return false;
    }
    const ImageSeal seal = ReadImageSeal(image);
    if (seal.status != SealExeStatus::Sealed || seal.seal.State() != SealState::Empty) {
        problem = run.setupPath + " is sealed or holds no seal block: test an unsealed SETUP.EXE";
        return false;
    }
    run.setupSigned = signature == PeSignature::Signed;
    state = run.setupSigned ? "unsealed, signed" : "unsealed, unsigned";
    return true;
}

// Whether this process can make a window on its desktop, as SETUP.EXE's agent window and boxes
// need. Wine starts a prefix's desktop process with the first window asked for, and a program
// that asks before it is up gets none: a few tries give it time.
bool CanMakeWindows() {
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (attempt) Sleep(5000);
        HWND window = CreateWindowExW(0, L"STATIC", L"FIELDTEST", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        if (window) {
            DestroyWindow(window);
            return true;
        }
    }
    return false;
}

// The report beside the program, or in %TEMP% where that folder cannot be written.
std::string WriteReports(const FieldReport& report, const std::string& ownFolder) {
    for (const std::string& folder : {ownFolder, TempFolder()}) {
        std::ostringstream text, json;
        WriteTextReport(text, report);
        WriteJsonReport(json, report);
        const std::string textPath = JoinPath(folder, "fieldtest-report.txt");
        if (WriteBytes(textPath, text.str()) &&
            WriteBytes(JoinPath(folder, "fieldtest-report.json"), json.str()))
            return folder;
    }
    return std::string();
}

// Started from Explorer, the console is this program's alone and closes with it. A console
// nobody sees (a scheduled task's, a CI job's) is never waited on.
void WaitForKeyIfOwnConsole() {
    DWORD processes[2];
    HWND window = GetConsoleWindow();
    if (GetConsoleProcessList(processes, 2) != 1 || !window || !IsWindowVisible(window)) return;
    Print("\nPress a key to close this window.\n");
    _getch();
}

int RunFieldTest() {
    FieldRun run;
    run.options = ParseFieldOptions(Arguments());
    if (run.options.help || !run.options.error.empty()) {
        if (!run.options.error.empty()) Print("FIELDTEST: " + run.options.error + "\n");
        Print(FieldUsage());
        return run.options.help ? 0 : 2;
    }
    const std::vector<Scenario> scenarios = AllScenarios();
    if (run.options.list) {
        for (const Scenario& scenario : scenarios)
            if (ChosenScenario(run.options, scenario.name))
                Print(std::string(scenario.name) + "\n    " + scenario.promise + "\n");
        return 0;
    }
    const std::string ownFolder = OwnFolder();
    run.programFolder = ownFolder;
    run.setupPath = run.options.setup.empty() ? JoinPath(ownFolder, "SETUP.EXE") : FullPath(run.options.setup);
    FieldReport report;
    report.version = FIELDTEST_VERSION;
    report.setup = run.setupPath;
    std::string problem;
    if (!CheckSetup(run, report.setupState, problem)) {
        Print("FIELDTEST: " + problem + "\n");
        return 2;
    }
    run.machine = DescribeMachine();
    run.windows = CanMakeWindows();
    report.machine = run.machine;
    run.root = JoinPath(TempFolder(), "fieldtest-" + std::to_string(GetCurrentProcessId()));
    DeleteTree(run.root);
    MakeFolder(run.root);

    std::ostringstream head;
    WriteTextReport(head, FieldReport{report.version, report.setup, report.setupState, report.machine, {}, 0, ""});
    Print(head.str().substr(0, head.str().find("\n\n") + 2));
    const DWORD began = GetTickCount();
    for (const Scenario& scenario : scenarios) {
        if (!ChosenScenario(run.options, scenario.name)) continue;
        ScenarioResult result;
        result.name = scenario.name;
        result.promise = scenario.promise;
        const DWORD started = GetTickCount();
        result.outcome = scenario.run(run);
        result.seconds = (GetTickCount() - started) / 1000.0;
        ExcerptsToUtf8(result.outcome);
        std::ostringstream line;
        WriteScenarioText(line, result);
        Print(line.str());
        report.scenarios.push_back(result);
    }
    report.seconds = (GetTickCount() - began) / 1000.0;
    if (run.options.keep) report.keptFolder = run.root;
    else DeleteTree(run.root);

    const std::size_t failed = CountVerdict(report, Verdict::Failed);
    char summary[160];
    std::snprintf(summary, sizeof summary, "\n%u passed, %u failed, %u skipped in %.1f s\n",
                  unsigned(CountVerdict(report, Verdict::Passed)), unsigned(failed),
                  unsigned(CountVerdict(report, Verdict::Skipped)), report.seconds);
    Print(summary);
    const std::string reports = WriteReports(report, ownFolder);
    Print(reports.empty() ? "The report could not be written.\n"
                          : "Report: " + JoinPath(reports, "fieldtest-report.txt") + " and .json\n");
    if (failed) Print("A failed scenario on a real Windows is a bug: please report it with fieldtest-report.json attached.\n");
    return failed ? 1 : 0;
}

}  // namespace

int main() {
    // The field test's own folder is a Downloads folder too: no library of it is loaded.
    RestrictDllSearch(Kernel32DllSearchFunctions());
    SetConsoleOutputCP(CP_UTF8);
    const int code = RunFieldTest();
    WaitForKeyIfOwnConsole();
    return code;
}
