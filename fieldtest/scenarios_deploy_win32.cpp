// Deployment: /Q exit codes and error mode, an administrator's limited token under UAC, the
// restart with administrator rights (interactive on Windows: the consent prompt), a run as SYSTEM
// from a scheduled task, a window station that nobody sees, and Log=Yes.
#include <cstdio>
#include <map>
#include <string>

#include "fieldtest/checks.h"
#include "fieldtest/fieldrun_win32.h"
#include "fieldtest/files_win32.h"
#include "fieldtest/limitedtoken_win32.h"
#include "fieldtest/logexpect.h"
#include "fieldtest/sealkit_win32.h"
#include "fieldtest/widetext_win32.h"
#include "identity/sealcheck.h"
#include "launch/kitformat.h"

namespace {

// Section names taken from kCategorySections by their category index, so the INI and the expected
// log lines use the same spelling.
const char* Privileged() { return kCategorySections[kNtPrivilegedCategory].name; }
const char* NonPrivileged() { return kCategorySections[kNtNonPrivilegedCategory].name; }

// Repeats the same keys in every category section, so the command and the checks do not depend on
// which section this machine selects. The Control section holds the given line, which is
// Elevate=No by default.
std::string EveryCategory(const std::vector<std::pair<std::string, std::string>>& keys,
                          const std::string& control = "Elevate=No") {
    std::string text = "[Control]\n" + control + "\n";
    for (const CategorySection& category : kCategorySections) text += Section(category.name, keys);
    return text;
}

std::string Number(unsigned long value) { return std::to_string(value); }

Outcome QuietExitCodes(FieldRun& run) {
    FieldKit kit = run.NewKit("quiet");
    kit.Write("BAD.EXE", "not a program");
    // The drive letter and colon of the kit folder, for example "C:" from "C:\...", used in the
    // FreeSpace key as \DRIVE_C:.
    const std::string drive = kit.Folder().substr(0, 2);
    struct Case {
        const char* what;
        std::string ini;
        unsigned long code;
        // Without /Q the expected exit code is always 0, whatever the /Q code is.
        bool alsoWithoutQuiet;  // run once more without /Q, which always exits 0
        std::vector<std::pair<std::string, std::string>> environment = {};  // added for the runs
    };
    // A command whose expansion cannot be a command line: two values, as one environment value
    // holds at most 32767 characters.
    const std::vector<std::pair<std::string, std::string>> longValues = {
        {"FIELDTEST_PAD", std::string(20000, 'p')}, {"FIELDTEST_PAD2", std::string(20000, 'q')}};
    // Every case rewrites the same kit's INI before it runs. The expected code is the one given
    // beside each case's description.
    const std::vector<Case> cases = {
        {"the program's exit code 0", EveryCategory({{"Command", kit.ChildCommand()}}), 0, false},
        {"the program's exit code 3010", EveryCategory({{"Command", kit.ChildCommand("child.txt", 0, 3010)}}), 3010, true},
        {"already installed", EveryCategory({{"Command", kit.ChildCommand()}, {"CheckPath", "$INSDIR$\\" + kit.ExeName()}}), 0, false},
        {"not enough disk space", EveryCategory({{"Command", kit.ChildCommand()}, {"FreeSpace", "\\DRIVE_" + drive + ";999999999"}}), 112, true},
        {"a program that is missing", EveryCategory({{"Command", kit.AnsiFolder() + "\\NOSUCH.EXE"}}), 2, true},
        {"a file that is no program", EveryCategory({{"Command", kit.AnsiFolder() + "\\BAD.EXE"}}), 193, false},
        {"nothing to launch", "[Windows 95]\nCommand=x.exe\n", 50, false},
        {"a command too long", EveryCategory({{"Command", kit.ChildCommand() + " pad=%FIELDTEST_PAD%%FIELDTEST_PAD2%"}}),
         206, true, longValues},
    };
    Checks check;
    std::string why;
    for (const Case& c : cases) {
        kit.WriteIni(c.ini);
        RunSpec quiet;
        quiet.args = "/Q";
        quiet.environment = c.environment;
        const RunResult result = kit.Run(quiet);
        // Stops at the first run that does not come through and reports why. The later cases would
        // run in an unknown state.
        if (!check.That(result.Ran(&why), std::string(c.what) + ": " + why)) break;
        check.That(result.exitCode == c.code, std::string(c.what) + ": /Q exit code " + Number(c.code) + ", got " +
                                                  Number(result.exitCode));
        if (!c.alsoWithoutQuiet) continue;
        RunSpec plain;
        plain.args = "";
        // The plain run gets the same environment, so the long-command case expands the same way.
        plain.environment = c.environment;
        const RunResult without = kit.Run(plain);
        if (!check.That(without.Ran(&why), std::string(c.what) + ": " + why)) break;
        check.That(without.exitCode == 0, std::string(c.what) + ": exit code 0 without /Q, got " + Number(without.exitCode));
    }
    // A box under /Q is logged and not shown; the run goes on as if OK was pressed.
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand()}, {"MessageTitle", "Kit"}, {"MessageText", "Close every program"}}));
    // child.txt is deleted first, so its presence afterwards proves the launch after the box that
    // was not shown.
    DeleteFileW(Wide(kit.Path("child.txt")).c_str());
    RunSpec quietBox;
    quietBox.args = "/D /Q";
    const RunResult boxed = kit.Run(quietBox);
    if (check.That(boxed.Ran(&why), "/Q with a box: " + why)) {
        // Expects the box to be logged as not shown under /Q, with its title and text, and then
        // the launch.
        check.Lines(boxed.log, {Line("BOX_NOT_SHOWN_QUIET", {"Kit", "Close every program"}),
                                Line("LAUNCHING", {kit.ChildCommand()})}, "/D /Q run with a box");
        check.That(kit.Exists("child.txt"), "the launch after a box not shown");
    }
    // /Q turns the system's error boxes off for SETUP.EXE and, as a new process starts with its
    // parent's error mode, for the program it starts; without /Q the mode stays as SETUP.EXE got
    // it from the field test. The child asks SETUP.EXE for its mode while the run waits for it.
    const UINT quietModes = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    // SetErrorMode returns the previous mode. Setting it back at once reads the field test's mode
    // without changing it.
    const UINT ownMode = SetErrorMode(0);
    SetErrorMode(ownMode);
    // Under Wine the mode is not passed on, so the expected modes start from 0.
    const bool passedOn = !run.OnWine();  // error modes, a difference of Wine's
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand("child.txt", 0, 0, "errormode=1")}}));
    for (const bool quietRun : {true, false}) {
        const std::string what = quietRun ? "/Q" : "without /Q";
        DeleteFileW(Wide(kit.Path("child.txt")).c_str());
        RunSpec spec;
        spec.args = quietRun ? "/Q" : "";
        const RunResult result = kit.Run(spec);
        if (!check.That(result.Ran(&why), "error mode " + what + ": " + why)) break;
        std::map<std::string, std::string> record = kit.Record();
        // For example, with the field test's mode at 0 on Windows, /Q expects
        // SEM_FAILCRITICALERRORS|SEM_NOOPENFILEERRORBOX = 1|0x8000 = 32769, and the run without /Q
        // expects 0. With a mode of 1, the run without /Q expects 1.
        const UINT expected = (passedOn ? ownMode : 0) | (quietRun ? quietModes : 0);
        check.That(record["parent-errormode"] == std::to_string(expected),
                   "error mode " + what + ": SETUP.EXE's mode " + std::to_string(expected) + ", got " +
                       record["parent-errormode"]);
        // The child inherits SETUP.EXE's mode on Windows, so it expects the same number. Under
        // Wine it expects 0.
        check.That(record["errormode"] == std::to_string(passedOn ? expected : 0),
                   "error mode " + what + ": the program's mode " + std::to_string(passedOn ? expected : 0) +
                       ", got " + record["errormode"]);
    }
    if (!passedOn) check.Note(std::string(WineDifferenceOf(WineDifference::ErrorModes).subject) + ": Wine's answer expected");
    return check.Result();
}

// Whether this run can have an administrator's limited token, and how.
bool LimitedTokenAvailable(FieldRun& run, StartAs& as, Outcome& skipped) {
    // The token says whether this administrator has a limited one (Wine's processes have, with
    // UAC's policy off in its registry).
    if (!run.machine.splitToken) {
        // An administrator who is not SYSTEM but has no split token means UAC is off. Anyone else
        // is not an administrator under UAC.
        skipped = Skipped(run.machine.administrator && !run.machine.system ? SkipReason::UacOff
                                                                             : SkipReason::NotAdministratorUnderUac);
        return false;
    }
    // The field test already holds the limited token, so SETUP.EXE is simply started.
    if (run.machine.adminUnderUac) {  // the field test itself runs with it
        as = StartAs::Plain;
        return true;
    }
    if (!run.machine.administrator || run.machine.system) {
        skipped = Skipped(SkipReason::NotAdministratorUnderUac);
        return false;
    }
    // Otherwise a limited token must be found for this elevated administrator. Its failure text
    // goes into the skip's note.
    LimitedToken token;
    FindLimitedToken(token);
    if (!token.token.IsSet()) {
        skipped = Skipped(SkipReason::NoShellToken);
        skipped.note = token.failure;
        return false;
    }
    as = StartAs::LimitedToken;
    return true;
}

// The Privileged section launches the child recording admin.txt, the Non-Privileged one the
// child recording user.txt with exit code 7.
std::string UacIni(const FieldKit& kit, const std::string& control, const std::string& privilegedCheck = "") {
    // With an empty control string no Control section is written, so SETUP.EXE's defaults apply.
    std::string text = control.empty() ? std::string() : "[Control]\n" + control + "\n";
    std::vector<std::pair<std::string, std::string>> privileged = {{"Command", kit.ChildCommand("admin.txt")}};
    if (!privilegedCheck.empty()) privileged.push_back({"CheckPath", privilegedCheck});
    return text + Section(Privileged(), privileged) +
           Section(NonPrivileged(), {{"Command", kit.ChildCommand("user.txt", 0, 7)}});
}

// Removes the records of earlier runs, so the Exists checks reflect only the next run.
void Fresh(FieldKit& kit) {
    for (const char* name : {"admin.txt", "user.txt", "installed.txt"}) DeleteFileW(Wide(kit.Path(name)).c_str());
}

Outcome LimitedAdministrator(FieldRun& run) {
    StartAs as = StartAs::Plain;
    Outcome skipped;
    if (!LimitedTokenAvailable(run, as, skipped)) return skipped;
    FieldKit kit = run.NewKit("limited");
    Checks check;
    std::string why;
    // An installed package asks for no rights.
    kit.WriteIni(UacIni(kit, "", "$INSDIR$\\installed.txt"));
    // Creates the file the Privileged section's CheckPath names, so the package counts as
    // installed and nothing is launched.
    kit.Write("installed.txt", "x");
    RunSpec spec;
    spec.as = as;
    RunResult result = kit.Run(spec);
    if (!check.That(result.Ran(&why), why)) return check.Result();
    check.Lines(result.log, {Line("OPERATING_SYSTEM", {NonPrivileged()}), Line("LIMITED_ADMINISTRATOR"),
                             Line("CHECK_PATH_FOUND", {"0", "$INSDIR$\\installed.txt", "-1"}), Line("PACKAGE_INSTALLED")},
                "limited token, package installed");
    check.NoLine(result.log, Line("RESTARTING_ELEVATED"), "limited token, package installed");
    check.That(!kit.Exists("admin.txt") && !kit.Exists("user.txt"), "nothing launched for an installed package");
    // Elevate=No, or /Q: the Non-Privileged section, no restart.
    const struct {
        const char* control;
        const char* args;
        unsigned long code;
    } cases[] = {{"Elevate=No", "/D", 0}, {"", "/D /Q", 7}};
    for (const auto& c : cases) {
        Fresh(kit);
        kit.WriteIni(UacIni(kit, c.control));
        // The spec is reused, so these runs keep the token chosen above.
        spec.args = c.args;
        result = kit.Run(spec);
        const std::string what = std::string(c.control) + " " + c.args;
        if (!check.That(result.Ran(&why), why)) break;
        check.Lines(result.log, {Line("OPERATING_SYSTEM", {NonPrivileged()}), Line("LAUNCHING", {kit.ChildCommand("user.txt", 0, 7)})}, what);
        check.NoLine(result.log, Line("RESTARTING_ELEVATED"), what);
        check.NoLine(result.log, Line("LIMITED_ADMINISTRATOR"), what);
        check.That(kit.Exists("user.txt") && !kit.Exists("admin.txt"), what + ": the Non-Privileged command");
        check.That(result.exitCode == c.code, what + ": exit code " + Number(c.code) + ", got " + Number(result.exitCode));
    }
    LimitedToken route;
    // The token is looked up again only to name its route in the note.
    if (as == StartAs::LimitedToken) FindLimitedToken(route);
    check.Note(as == StartAs::Plain ? "the field test runs with the limited token itself"
                                    : "limited token: " + route.route);
    return check.Result();
}

Outcome RestartWithRights(FieldRun& run) {
    // On Windows the restart raises the consent prompt, which needs someone at the machine. Wine
    // restarts without a prompt.
    if (!run.OnWine() && !run.options.interactive) return Skipped(SkipReason::NeedsInteractive);
    StartAs as = StartAs::Plain;
    Outcome skipped;
    if (!LimitedTokenAvailable(run, as, skipped)) return skipped;
    FieldKit kit = run.NewKit("restart");
    kit.WriteIni(UacIni(kit, ""));
    RunSpec spec;
    spec.as = as;
    // Five minutes when a person must answer the prompt, two otherwise.
    spec.timeoutMs = run.options.interactive ? 300000 : 120000;  // someone answers the prompt
    const RunResult result = kit.Run(spec);
    Checks check;
    std::string why;
    if (!check.That(result.Ran(&why), why)) return check.Result();
    // Wine's "runas" gives the limited token again, without a prompt: the restarted run takes
    // the Non-Privileged section (token levels, a difference of Wine's).
    const bool wine = run.OnWine();
    const char* elevatedSection = wine ? NonPrivileged() : Privileged();
    const std::string record = wine ? "user.txt" : "admin.txt";
    // Expects the limited run to log its command line and section and then restart with /ELEVATED.
    // The inner run logs its own section and MAIN_EXIT, then the outer run logs the inner run's
    // end and its own MAIN_EXIT.
    check.Lines(result.log, {Line("COMMAND_LINE", {"/D"}), Line("OPERATING_SYSTEM", {NonPrivileged()}),
                             Line("LIMITED_ADMINISTRATOR"), Line("PACKAGE_NOT_INSTALLED"), Line("RESTARTING_ELEVATED"),
                             Line("COMMAND_LINE", {"/D /ELEVATED"}), Line("OPERATING_SYSTEM", {elevatedSection}),
                             Line("MAIN_EXIT"), Line("ELEVATED_RUN_ENDED", {ExitCodeText(0)}), Line("MAIN_EXIT")},
                "the restart");
    check.That(kit.Exists(record), "the restarted run to launch the command of [" + std::string(elevatedSection) + "]");
    if (wine) check.Note(std::string(WineDifferenceOf(WineDifference::TokenLevels).subject) + ": Wine's answer expected");
    return check.Result();
}

// Runs a command line as SYSTEM through a task of the scheduler, and waits for `done` to exist.
bool RunAsSystem(const std::string& name, const std::string& command, const std::string& done,
                 std::string& problem) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // schtasks.exe is taken from the system folder, not looked up on the path.
    const std::string schtasks = Utf8(system) + "\\schtasks.exe";
    // Counts as success only if schtasks ends within 60 s with exit code 0.
    auto schedule = [&](const std::string& arguments) {
        ProgramStart start;
        start.commandLine = CommandLineOf(schtasks, arguments);
        StartedProgram started;
        StartProgram(start, started);
        if (!started.Started()) return false;
        const ProgramEnd end = WaitForProgram(started.process, 60000);
        return end.ended && end.exitCode == 0;
    };
    // /SC ONCE at 23:59 creates a task that starts only through the /Run below. /F replaces a task
    // of the same name.
    if (!schedule("/Create /F /TN \"" + name + "\" /RU SYSTEM /SC ONCE /ST 23:59 /TR \"" + command + "\"")) {
        problem = "schtasks /Create failed";
        return false;
    }
    bool ran = schedule("/Run /TN \"" + name + "\"");
    if (!ran) problem = "schtasks /Run failed";
    // Polls every 100 ms, up to 1200 times, which gives the 120 s in the message below.
    for (int waited = 0; ran && waited < 1200 && !PathExists(done); ++waited) Sleep(100);
    if (ran && !PathExists(done)) {
        problem = "the task did not finish within 120 s";
        ran = false;
    }
    // The task is deleted whether or not it ran. The result of the deletion is ignored.
    schedule("/Delete /F /TN \"" + name + "\"");
    return ran;
}

Outcome RunAsSystemAccount(FieldRun& run) {
    if (run.OnWine()) return SkippedOnWine(WineDifference::ScheduledTasks);
    // Creating a task that runs as SYSTEM requires administrator rights.
    if (!run.machine.administrator) return Skipped(SkipReason::NeedsAdministrator);
    FieldKit kit = run.NewKit("system");
    kit.WriteIni(Section(Privileged(), {{"Command", kit.ChildCommand("child.txt", 0, 5)}, {"MessageTitle", "Kit"},
                                      {"MessageText", "Insert the next disk"}}) +
                 Section(NonPrivileged(), {{"Command", kit.ChildCommand("wrong.txt")}}));
    // A batch file the task runs: SETUP.EXE /D (a box nobody can see), then /Q /D, each exit
    // code recorded.
    const std::string exe = kit.AnsiFolder() + "\\" + kit.ExeName(), out = kit.AnsiFolder() + "\\system.txt";
    // SETUP.TXT is copied to plain.txt after the /D run, so that run's log can be checked apart
    // from the /Q run's. done.txt is written last, so its presence means both runs have ended.
    const std::string script = "@echo off\r\n\"" + exe + "\" /D\r\necho plain=%ERRORLEVEL%> \"" + out + "\"\r\n"
                               "copy /y \"" + kit.AnsiFolder() + "\\SETUP.TXT\" \"" + kit.AnsiFolder() + "\\plain.txt\" > nul\r\n"
                               "\"" + exe + "\" /Q /D\r\necho quiet=%ERRORLEVEL%>> \"" + out + "\"\r\n"
                               "echo done> \"" + kit.AnsiFolder() + "\\done.txt\"\r\n";
    kit.Write("system.cmd", script);
    Checks check;
    std::string problem;
    // The process id makes the task name unique to this field test process.
    const std::string task = "Orvanex field test " + std::to_string(GetCurrentProcessId());
    if (!check.That(RunAsSystem(task, kit.AnsiFolder() + "\\system.cmd", kit.Path("done.txt"), problem),
                    "the task as SYSTEM to run: " + problem))
        return check.Result();
    const auto codes = kit.Record("system.txt");
    // The batch file writes lines such as "plain=0", which Record reads back as name and value.
    check.That(codes.count("plain") && codes.at("plain") == "0", "exit code 0 without /Q");
    check.That(codes.count("quiet") && codes.at("quiet") == "5", "/Q exit code 5 (the program's)");
    check.Lines(kit.Read("plain.txt"), {Line("OPERATING_SYSTEM", {Privileged()}), Line("BOX_NO_DESKTOP"), Line("MAIN_EXIT")},
                "SYSTEM's /D run");
    check.Lines(kit.Log(), {Line("OPERATING_SYSTEM", {Privileged()}), Line("BOX_NOT_SHOWN_QUIET", {"Kit", "Insert the next disk"}),
                            Line("LAUNCHING", {kit.ChildCommand("child.txt", 0, 5)}),
                            Line("COMMAND_EXIT_CODE", {ExitCodeText(5)})},
                "SYSTEM's /Q /D run");
    // wrong.txt would mean the Non-Privileged section ran.
    check.That(!kit.Exists("wrong.txt"), "SYSTEM to take the Privileged section");
    return check.Result();
}

Outcome HiddenWindowStation(FieldRun& run) {
    FieldKit kit = run.NewKit("hidden-station");
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand()}, {"MessageText", "Insert the next disk"}}));
    RunSpec spec;
    spec.as = StartAs::HiddenStation;
    spec.timeoutMs = 60000;
    const RunResult result = kit.Run(spec);
    Checks check;
    std::string why;
    // A failed run here would often be a time-out, which the added words explain.
    if (!check.That(result.Ran(&why), why + " (a box on a station nobody sees would wait for ever)"))
        return check.Result();
    check.Lines(result.log, {Line("MESSAGE_TEXT", {"Insert the next disk"}), Line("BOX_NO_DESKTOP"), Line("MAIN_EXIT")},
                "run on a window station without WSF_VISIBLE");
    // The box is not shown, and the run ends without the launch.
    check.That(!kit.Exists("child.txt"), "nothing launched when the box cannot be seen");
    return check.Result();
}

Outcome LogYes(FieldRun& run) {
    FieldKit kit = run.NewKit("log-yes");
    // Log=Yes is the only way this /Q run gets a log, since no /D is passed.
    kit.WriteIni(EveryCategory({{"Command", kit.ChildCommand("child.txt", 0, 3)}, {"Visible", "No"}}, "Log=Yes\nElevate=No"));
    RunSpec spec;
    spec.args = "/Q";
    const RunResult result = kit.Run(spec);
    Checks check;
    std::string why;
    if (!check.That(result.Ran(&why), why)) return check.Result();
    check.Lines(result.log, {Line("COMMAND_LINE", {"/Q"}), Line("LAUNCHING", {kit.ChildCommand("child.txt", 0, 3)}),
                             Line("COMMAND_EXIT_CODE", {ExitCodeText(3)}), Line("MAIN_EXIT")}, "/Q run with Log=Yes");
    const auto record = kit.Record();
    // The child records wShowWindow, and 0 is SW_HIDE.
    check.That(record.count("show") && record.at("show") == "0", "the program hidden (Visible=No) with Log=Yes");
    check.That(result.exitCode == 3, "/Q exit code 3, got " + Number(result.exitCode));
    return check.Result();
}

}  // namespace

// Each entry pairs a scenario name and a one-line promise with the function that checks it.
void AddDeploymentScenarios(std::vector<Scenario>& scenarios) {
    scenarios.push_back({"deploy/quiet-exit-codes",
                         "/Q shows no box, turns the system's error boxes off for itself and its program, and ends "
                         "with the code of what happened",
                         QuietExitCodes});
    scenarios.push_back({"deploy/limited-token",
                         "an administrator's limited token takes Non-Privileged; an installed package, Elevate=No or /Q asks for no rights",
                         LimitedAdministrator});
    scenarios.push_back({"deploy/restart", "a limited administrator's run restarts once with administrator rights and waits for it",
                         RestartWithRights});
    scenarios.push_back({"deploy/system", "a run as SYSTEM from a scheduled task shows no box, logs, and /Q gives its exit code",
                         RunAsSystemAccount});
    scenarios.push_back({"deploy/hidden-station", "on a window station nobody sees, no box is shown and nothing launched",
                         HiddenWindowStation});
    scenarios.push_back({"deploy/log-yes", "Log=Yes logs a /Q run and keeps a hidden program hidden", LogYes});
}
