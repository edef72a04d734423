// One run of the field test: the machine, the options, the programs of the zip and the SETUP.EXE
// under test, the folder under %TEMP% that holds every kit of the run, and the scenarios'
// shared way to make a kit and run its SETUP.EXE (FieldKit).
#ifndef FIELDTEST_FIELDRUN_WIN32_H
#define FIELDTEST_FIELDRUN_WIN32_H

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fieldtest/options.h"
#include "fieldtest/outcome.h"
#include "fieldtest/process_win32.h"
#include "fieldtest/report.h"
#include "fieldtest/skipreasons.h"

class FieldRun;

struct Scenario {
    const char* name;     // "group/what", as --only and the report name it
    const char* promise;  // what README promises, in a line
    Outcome (*run)(FieldRun& run);
};

// Every scenario, in the report's order.
std::vector<Scenario> AllScenarios();
void AddPartsScenarios(std::vector<Scenario>& scenarios);
void AddHardeningScenarios(std::vector<Scenario>& scenarios);
void AddSealScenarios(std::vector<Scenario>& scenarios);
void AddDeploymentScenarios(std::vector<Scenario>& scenarios);
void AddDetectionScenarios(std::vector<Scenario>& scenarios);
void AddFieldScenarios(std::vector<Scenario>& scenarios);

Outcome Skipped(SkipReason reason);
// Skipped for a difference of Wine's, with that difference's skip reason.
Outcome SkippedOnWine(WineDifference difference);

// How SETUP.EXE is run.
struct RunSpec {
    std::string args = "/D";  // SETUP.EXE's command line after its name
    StartAs as = StartAs::Plain;
    std::string folder;       // the current folder it starts in; empty: the kit folder
    std::string boxTitle;     // a message box of this title is closed by CLOSEBOX.EXE
    std::string boxProbe;     // a command line CLOSEBOX.EXE runs while the box shows
    std::string boxFolder;    // where CLOSEBOX.EXE runs and records; empty: the kit folder
    // Called once while SETUP.EXE runs, as soon as the file `waitFor` exists (the child's record
    // while it sleeps, CLOSEBOX.EXE's record while the box shows and its probe runs).
    std::string waitFor;
    std::function<void()> during;
    std::vector<std::pair<std::string, std::string>> environment;
    unsigned long timeoutMs = 60000;
    bool keepLog = false;     // append to the log of the runs before (default: a fresh log)
};

struct RunResult {
    bool started = false;
    std::string failure;          // why SETUP.EXE did not start or did not end
    bool ended = false;
    unsigned long exitCode = 0;   // all 32 bits
    std::string log;              // the run log's bytes (ANSI), empty when none was written
    std::map<std::string, std::string> box;  // CLOSEBOX.EXE's record: title, text
    bool duringRan = false;       // `during` was called
    double seconds = 0;
    // Whether it started and ended; with `what` the reason it did not.
    bool Ran(std::string* what = nullptr) const;
};

class FieldKit {
public:
    FieldKit(FieldRun& run, const std::string& folder, const std::string& exeName);

    const std::string& Folder() const { return folder_; }
    const std::string& ExeName() const { return exeName_; }
    std::string BaseName() const;
    std::string Path(const std::string& name) const;
    // The kit folder as SETUP.EXE names it in an ANSI text ($INSDIRLONG$ where it can).
    std::string AnsiFolder() const;

    // Puts the SETUP.EXE under test in the kit under the kit's utility name.
    bool AddSetup();
    // Writes the INI file (ANSI text; line ends become CR LF).
    bool WriteIni(const std::string& text);
    bool Write(const std::string& name, const std::string& bytes);
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // The test child's record (key=value lines); empty when the child never wrote it.
    std::map<std::string, std::string> Record(const std::string& name = "child.txt") const;
    // A Command= value that runs the zip's CHILD.EXE by its full path, recording into `record`
    // (relative to the folder it starts in, the kit folder), sleeping and exiting as given.
    std::string ChildCommand(const std::string& record = "child.txt", unsigned sleepMs = 0,
                             unsigned long exitCode = 0, const std::string& more = "") const;
    // The log of the kit's utility.
    std::string Log() const;

    RunResult Run(const RunSpec& spec);

private:
    FieldRun& run_;
    std::string folder_;
    std::string exeName_;
};

class FieldRun {
public:
    MachineFacts machine;
    FieldOptions options;
    std::string programFolder;  // FIELDTEST.EXE's folder: the zip's programs lie there
    std::string setupPath;      // the SETUP.EXE under test
    bool setupSigned = false;   // it carries a signature: it cannot be sealed
    std::string root;           // the folder under %TEMP% of this run's kits

    bool OnWine() const { return !machine.wine.empty(); }
    // Whether a window can be made on this desktop (asked once at the start): a message box
    // needs it. When it cannot, the scenarios of boxes are skipped (NoWindows gives the reason).
    bool windows = true;
    Outcome NoWindows() const;
    std::string Program(const char* name) const;
    // The program's path as the INI of a kit names it (ANSI; short form where it must be).
    std::string AnsiProgram(const char* name) const;
    // A fresh kit folder under the run's folder, its name made from `name` and unique.
    FieldKit NewKit(const std::string& name, const std::string& exeName = "SETUP.EXE");
    // A fresh folder under the run's folder.
    std::string NewFolder(const std::string& name);

private:
    unsigned counter_ = 0;
};

class Checks;

// Check entries and whether SETUP.EXE must find each, checked in one run of a fresh kit: the
// entries it must not find make the CheckPath list (each logged as failed, none stopping the
// run), those it must find make the FreeSpace list (each logged as passed, every one needed
// for the launch), so that each is logged with its index and the run goes on to the launch.
void ExpectEntries(FieldRun& run, const std::string& name,
                   const std::vector<std::pair<std::string, bool>>& entries, Checks& check);

// An INI section with its keys in order: Section("Control", {{"Log", "Yes"}}).
std::string Section(const char* name, const std::vector<std::pair<std::string, std::string>>& keys);

#endif
