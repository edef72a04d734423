// The parts of a run: the section for the running Windows, path and drive checks, macros and
// dates, Visible, the message box, the wait, a launch that fails, /D, EnableDebug and Log.
#include <cstdio>

#include "fieldtest/checks.h"
#include "fieldtest/fieldrun_win32.h"
#include "fieldtest/files_win32.h"
#include "fieldtest/logexpect.h"
#include "fieldtest/widetext_win32.h"
#include "launch/kitformat.h"

namespace {

// kControl holds the control section's name so the INI builders below can splice it into a "[...]"
// header.
const char* kControl = kControlSection;
// Looks up the privileged category's section name by its index constant; PathChecks and
// DriveChecks write this section next to the non-privileged one.
const char* Privileged() { return kCategorySections[kNtPrivilegedCategory].name; }

// The section SETUP.EXE must take here: an administrator whose token may use the group
// (elevated, or UAC off, or SYSTEM) is privileged; anyone else is not.
std::string ExpectedCategory(const FieldRun& run) {
    return kCategorySections[run.machine.administrator ? kNtPrivilegedCategory
                                                       : kNtNonPrivilegedCategory].name;
}

// The INI of a kit whose every category section runs the child with this command.
std::string EverySection(const std::string& command, const std::string& control = "Elevate=No") {
    std::string text = std::string("[") + kControl + "]\n" + control + "\n";
    for (const CategorySection& category : kCategorySections)
        text += Section(category.name, {{"Command", command}});
    return text;
}

// Gives the decimal text of a value, used in file names, in expected log fields and in failure
// messages.
std::string Number(unsigned long long value) { return std::to_string(value); }

// Gives each category section a command that records a file named after its index (section0.txt,
// section1.txt and so on), so the files left afterwards show which sections ran. The log must name
// the expected category, and only that category's file may exist.
Outcome SectionForThisWindows(FieldRun& run) {
    FieldKit kit = run.NewKit("section");
    std::string ini = std::string("[") + kControl + "]\nElevate=No\n";
    for (int i = 0; i < kCategoryCount; ++i)
        ini += Section(kCategorySections[i].name, {{"Command", kit.ChildCommand("section" + Number(i) + ".txt")}});
    kit.WriteIni(ini);
    const RunResult result = kit.Run(RunSpec());
    Checks check;
    std::string why;
    // Without a completed run the log and the files prove nothing, so the scenario stops at this
    // failure instead of adding more checks.
    if (!check.That(result.Ran(&why), why)) return check.Result();
    const std::string category = ExpectedCategory(run);
    check.Lines(result.log, {Line("OPERATING_SYSTEM", {category}), Line("PACKAGE_NOT_INSTALLED"),
                             Line("DISK_SPACE_COMPLETED")}, "/D run");
    // Checked for every index: the expected section's file must exist and every other one must
    // not, which catches both a wrong pick and a run of more than one section.
    for (int i = 0; i < kCategoryCount; ++i) {
        const bool expected = category == kCategorySections[i].name;
        check.That(kit.Exists("section" + Number(i) + ".txt") == expected,
                   std::string("the command of [") + kCategorySections[i].name + "] " +
                       (expected ? "to run" : "not to run"));
    }
    check.That(result.exitCode == 0, "exit code 0 without /Q, got " + Number(result.exitCode));
    check.Note("took [" + category + "]");
    return check.Result();
}

// Each case writes the same CheckPath list into the privileged and non-privileged sections, so the
// result does not depend on which one the machine takes. The logged verdict of each entry, given
// as its index, its text and its size, is then compared with the expected lines; the size is -1
// where no ;size was given.
Outcome PathChecks(FieldRun& run) {
    FieldKit kit = run.NewKit("path-checks");
    // present.txt holds five bytes, so ";5" matches its size and ";3" does not, as the first case
    // expects.
    kit.Write("present.txt", "12345");
    MakeFolder(kit.Path("folder"));
    struct Case {
        const char* checkPath;
        std::vector<std::string> lines;
        bool launches;
    };
    // First case: a found entry makes the package count as installed, and nothing launches. Second
    // case: a folder with a trailing backslash, a folder with a nonzero size, a wildcard and a
    // bare drive all fail, so the disk-space step runs and the program launches. Third case: a
    // folder is found with ;0.
    const std::vector<Case> cases = {
        {"$INSDIR$\\missing.txt, $INSDIR$\\present.txt;3, $INSDIR$\\present.txt;5",
         {Line("CHECK_PATH_FAILED", {"0", "$INSDIR$\\missing.txt", "-1"}),
          Line("CHECK_PATH_FAILED", {"1", "$INSDIR$\\present.txt", "3"}),
          Line("CHECK_PATH_FOUND", {"2", "$INSDIR$\\present.txt", "5"}), Line("PACKAGE_INSTALLED")},
         false},
        {"$INSDIR$\\folder\\, $INSDIR$\\folder;1, $INSDIR$\\*.txt, C:",
         {Line("CHECK_PATH_FAILED", {"0", "$INSDIR$\\folder\\", "-1"}),
          Line("CHECK_PATH_FAILED", {"1", "$INSDIR$\\folder", "1"}),
          Line("CHECK_PATH_FAILED", {"2", "$INSDIR$\\*.txt", "-1"}),
          Line("CHECK_PATH_FAILED", {"3", "C:", "-1"}), Line("PACKAGE_NOT_INSTALLED"),
          Line("DISK_SPACE_COMPLETED")},
         true},
        {"$INSDIR$\\folder;0",
         {Line("CHECK_PATH_FOUND", {"0", "$INSDIR$\\folder", "0"}), Line("PACKAGE_INSTALLED")}, false},
    };
    Checks check;
    for (const Case& c : cases) {
        // child.txt is removed before each case, so its presence afterwards can only come from
        // this case's launch.
        DeleteFileW(Wide(kit.Path("child.txt")).c_str());
        kit.WriteIni(Section(Privileged(), {{"Command", kit.ChildCommand()}, {"CheckPath", c.checkPath}}) +
                     Section(kCategorySections[kNtNonPrivilegedCategory].name,
                             {{"Command", kit.ChildCommand()}, {"CheckPath", c.checkPath}}));
        const RunResult result = kit.Run(RunSpec());
        std::string why;
        // A run that did not complete leaves the remaining cases nothing reliable to check, so the
        // loop ends.
        if (!check.That(result.Ran(&why), why)) break;
        check.Lines(result.log, c.lines, std::string("CheckPath=") + c.checkPath);
        check.That(kit.Exists("child.txt") == c.launches,
                   std::string("CheckPath=") + c.checkPath + (c.launches ? " to launch" : " to launch nothing"));
    }
    return check.Result();
}

// Asks Windows for the free space of the kit's drive, then checks two things. A FreeSpace entry
// asking for 1 MB passes and launches. A list in which one entry asks for far more than is free
// logs INSUFFICIENT_SPACE and launches nothing.
Outcome DriveChecks(FieldRun& run) {
    FieldKit kit = run.NewKit("drive-checks");
    // Takes the first two characters of the kit folder, its drive letter and colon, which assumes
    // the folder is a drive-letter path.
    const std::string drive = kit.Folder().substr(0, 2);  // "C:"
    ULARGE_INTEGER available = {};
    // This failure is reported as a failed check rather than a skip, since no case can be built
    // without the free space.
    if (!GetDiskFreeSpaceExW(Wide(drive + "\\").c_str(), &available, nullptr, nullptr)) {
        Checks check;
        check.That(false, "the field test to ask the free space of " + drive);
        return check.Result();
    }
    // Shifting the byte count right by 20 gives whole mebibytes. Doubling and adding 10000 keeps
    // the figure above what is free even if space is released meanwhile, and keeps it nonzero on a
    // full disk. With 51200 MB free, tooMuch is 51200 * 2 + 10000 = 112400.
    const unsigned long long tooMuch = (available.QuadPart >> 20) * 2 + 10000;
    std::string lower = drive;  // the prefix and the letter in any case
    // Setting bit 0x20 turns an ASCII capital into its small letter, for example 'C' (0x43) into
    // 'c' (0x63).
    lower[0] = char(lower[0] | 0x20);
    const std::string section = kCategorySections[kNtNonPrivilegedCategory].name;
    struct Case {
        std::string freeSpace;
        std::vector<std::string> lines;
        bool launches;
    };
    const std::vector<Case> cases = {
        {"\\DRIVE_" + drive + ";1", {Line("DISK_SPACE_OK", {"0", drive, "1"}), Line("DISK_SPACE_COMPLETED")}, true},
        {"\\drive_" + lower + ";1, \\DRIVE_" + drive + ";" + Number(tooMuch),
         {Line("DISK_SPACE_OK", {"0", lower, "1"}), Line("DISK_SPACE_FAILED", {"1", drive, Number(tooMuch)}),
          Line("INSUFFICIENT_SPACE")},
         false},
    };
    Checks check;
    for (const Case& c : cases) {
        DeleteFileW(Wide(kit.Path("child.txt")).c_str());
        kit.WriteIni(Section(Privileged(), {{"Command", kit.ChildCommand()}, {"FreeSpace", c.freeSpace}}) +
                     Section(section.c_str(), {{"Command", kit.ChildCommand()}, {"FreeSpace", c.freeSpace}}));
        const RunResult result = kit.Run(RunSpec());
        std::string why;
        if (!check.That(result.Ran(&why), why)) break;
        check.Lines(result.log, c.lines, "FreeSpace=" + c.freeSpace);
        check.That(kit.Exists("child.txt") == c.launches,
                   "FreeSpace=" + c.freeSpace + (c.launches ? " to launch" : " to launch nothing"));
    }
    return check.Result();
}

// A date as $YYYYMMDD(n)$ writes it, from the machine's own clock: today's and yesterday's.
std::string DateText(int daysBack) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // A FILETIME counts 100-nanosecond ticks, 10,000,000 a second, so one day is 864,000,000,000
    // ticks. The days are taken off the UTC time before it is converted to local time, so daysBack
    // 1 gives the same local moment one day earlier.
    ticks.QuadPart -= static_cast<unsigned long long>(daysBack) * 24 * 3600 * 10000000ULL;
    FILETIME utc = {ticks.LowPart, ticks.HighPart}, local;
    FileTimeToLocalFileTime(&utc, &local);
    SYSTEMTIME day;
    FileTimeToSystemTime(&local, &day);
    char text[16];
    // Writes the year as four digits, then the month and the day as two digits each, with no
    // separators: eight characters, well within the 16-byte buffer.
    std::snprintf(text, sizeof text, "%04u%02u%02u", day.wYear, day.wMonth, day.wDay);
    return text;
}

// The first folder in the Program Files folder that a 32-bit program sees, found by the field
// test itself.
std::string FolderInProgramFiles() {
    wchar_t programFiles[MAX_PATH] = L"";
    // An empty name comes back when the variable cannot be expanded or the folder cannot be
    // listed; MacrosAndDates then expects the $PROGFILES$ entry to fail.
    if (!ExpandEnvironmentStringsW(L"%ProgramFiles%", programFiles, MAX_PATH)) return std::string();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((std::wstring(programFiles) + L"\\*").c_str(), &found);
    std::string name;
    if (search == INVALID_HANDLE_VALUE) return name;
    do {
        const std::wstring candidate = found.cFileName;
        std::string ansi;
        // Skips . and .., names that cannot be converted to the ANSI code page, and names holding
        // , ; $ or %, which the check-path lists use as separators and macro marks. A name that
        // passes can be placed in a CheckPath entry verbatim.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && candidate != L"." &&
            candidate != L".." && ToAnsi(Utf8(candidate), ansi) && ansi.find_first_of(",;$%") == std::string::npos)
            name = ansi;
    } while (name.empty() && FindNextFileW(search, &found));
    FindClose(search);
    return name;
}

// Writes files named after today's and yesterday's dates into a fresh folder and points
// FIELDTEST_FILES at it. ExpectEntries then gets check paths with the outcome each must have. Date
// macros with offsets 0 and -1 must find the files. An offset of +1, and -1 applied to today's
// name, must not.
Outcome MacrosAndDates(FieldRun& run) {
    const std::string folder = run.NewFolder("macro-files");
    const std::string today = DateText(0), yesterday = DateText(1);
    WriteBytes(JoinPath(folder, "today-" + today + ".txt"), "t");
    WriteBytes(JoinPath(folder, "yesterday-" + yesterday + ".txt"), "y");
    const std::string programFolder = FolderInProgramFiles();
    // Set in this process's environment only while ExpectEntries runs; passing nullptr further
    // down deletes the variable again.
    SetEnvironmentVariableW(L"FIELDTEST_FILES", Wide(folder).c_str());
    // $INSDIR$ and $INSDIRLONG$ name the kit's folder: SETUP.EXE itself lies there.
    Checks check;
    ExpectEntries(run, "macros",
                  {{"$INSDIR$\\missing.txt", false},
                   {"$INSDIRLONG$\\SETUP.EXE", true},
                   {"$INSDIR$\\SETUP.EXE", true},
                   {"%FIELDTEST_FILES%\\today-$YYYY$$MM$$DD$.txt", true},
                   {"%FIELDTEST_FILES%\\today-$YYYYMMDD(0)$.txt", true},
                   {"%FIELDTEST_FILES%\\yesterday-$YYYYMMDD(-1)$.txt", true},
                   {"%FIELDTEST_FILES%\\today-$YYYYMMDD(+1)$.txt", false},
                   {"%FIELDTEST_FILES%\\today-$YYYYMMDD(-1)$.txt", false},
                   {"$PROGFILES$\\" + programFolder + ";0", !programFolder.empty()},
                   {"$PROGFILES$\\" + programFolder + "-fieldtest-missing", false}},
                  check);
    SetEnvironmentVariableW(L"FIELDTEST_FILES", nullptr);
    check.Note("today is " + today + " on this machine's clock");
    return check.Result();
}

// Each case writes a control line and a Visible key for every section, then runs with its own
// arguments. The child records the show state it was started with. The log must hold LAUNCHING and
// MAIN_EXIT when debugging or logging is on, and be empty otherwise. /D, /debug, EnableDebug=Yes
// and Visible=Yes show the program; Log=Yes logs but keeps it hidden; -D changes nothing.
Outcome VisibleAndDebugging(FieldRun& run) {
    FieldKit kit = run.NewKit("visible");
    struct Case {
        const char* control;
        const char* visible;
        const char* args;
        const char* show;  // the child's show state: 1 shown, 0 hidden
        bool logs;
    };
    const Case cases[] = {
        {"", "No", "/D", "1", true},         // debugging shows it
        {"", "No", "/debug", "1", true},     // any token that begins with /D
        {"Log=Yes", "No", "", "0", true},    // Log keeps it hidden
        {"EnableDebug=Yes", "No", "", "1", true},
        {"", "No", "", "0", false},
        {"", "Yes", "", "1", false},
        {"", "No", "-D", "0", false},        // not a switch
    };
    Checks check;
    for (const Case& c : cases) {
        DeleteFileW(Wide(kit.Path("child.txt")).c_str());
        // An empty control string leaves a blank line, so the control section then holds only
        // Elevate=No.
        std::string ini = std::string("[") + kControl + "]\n" + c.control + "\nElevate=No\n";
        for (const CategorySection& category : kCategorySections)
            ini += Section(category.name, {{"Command", kit.ChildCommand()}, {"Visible", c.visible}});
        kit.WriteIni(ini);
        RunSpec spec;
        spec.args = c.args;
        const RunResult result = kit.Run(spec);
        std::string why;
        if (!check.That(result.Ran(&why), why)) break;
        const std::string what = std::string("Visible=") + c.visible + " " + c.control + " '" + c.args + "'";
        const auto record = kit.Record();
        // count() guards at(), which would throw if the child recorded no show entry.
        check.That(record.count("show") && record.at("show") == c.show,
                   what + ": the child's show state " + c.show);
        if (c.logs)
            check.Lines(result.log, {Line("LAUNCHING", {kit.ChildCommand()}), Line("MAIN_EXIT")}, what);
        else
            check.That(result.log.empty(), what + ": no run log");
    }
    return check.Result();
}

// The first case gives a title unique to this process and a command. The second gives neither, so
// the box must carry the default title built from the executable's name, and nothing may launch.
// Run is given the title the box is expected to show, while the log records the INI's title, which
// is empty in the second case.
Outcome MessageBox(FieldRun& run) {
    if (!run.windows) return run.NoWindows();
    FieldKit kit = run.NewKit("message-box");
    Checks check;
    // The process id keeps the title distinct from the boxes of any other field test running at
    // the same time.
    const std::string title = "Field test box " + Number(GetCurrentProcessId());
    const std::string defaultTitle = "Orvanex - " + kit.ExeName();
    struct Case {
        std::string title;     // as the INI gives it
        std::string shown;     // as the box shows it
        bool command;
    };
    const Case cases[] = {{title, title, true}, {"", defaultTitle, false}};
    for (const Case& c : cases) {
        DeleteFileW(Wide(kit.Path("child.txt")).c_str());
        std::string ini = std::string("[") + kControl + "]\nElevate=No\n";
        for (const CategorySection& category : kCategorySections)
            ini += Section(category.name, {{"Command", c.command ? kit.ChildCommand() : ""},
                                           {"MessageTitle", c.title},
                                           {"MessageText", "Close the other programs, then press OK"}});
        kit.WriteIni(ini);
        RunSpec spec;
        spec.boxTitle = c.shown;
        const RunResult result = kit.Run(spec);
        std::string why;
        if (!check.That(result.Ran(&why), why)) break;
        check.That(result.box.count("text") && result.box.at("text") == "Close the other programs, then press OK",
                   "a box titled '" + c.shown + "' with the section's text");
        std::vector<std::string> lines = {Line("MESSAGE_TITLE", {c.title}),
                                          Line("MESSAGE_TEXT", {"Close the other programs, then press OK"})};
        // LAUNCHING is expected only when there is a command; MAIN_EXIT always ends the expected
        // lines.
        if (c.command) lines.push_back(Line("LAUNCHING", {kit.ChildCommand()}));
        lines.push_back(Line("MAIN_EXIT"));
        check.Lines(result.log, lines, "box titled '" + c.shown + "'");
        check.That(kit.Exists("child.txt") == c.command,
                   c.command ? "the launch once the box was closed" : "no launch without a command");
    }
    return check.Result();
}

// One run with a child that ends with exit code 3010. The log must show the launch, a wait and
// that exit code; the child's record must hold an ended entry, and its working folder must match
// the kit folder.
Outcome WaitForTheProgram(FieldRun& run) {
    FieldKit kit = run.NewKit("wait");
    kit.WriteIni(EverySection(kit.ChildCommand("child.txt", 1500, 3010)));
    const RunResult result = kit.Run(RunSpec());
    Checks check;
    std::string why;
    if (!check.That(result.Ran(&why), why)) return check.Result();
    check.Lines(result.log, {Line("LAUNCHING", {kit.ChildCommand("child.txt", 1500, 3010)}),
                             Line("WAITING"), Line("COMMAND_EXIT_CODE", {ExitCodeText(3010)}),
                             Line("MAIN_EXIT")}, "/D run");
    check.That(kit.Record().count("ended") == 1, "SETUP.EXE to end only after the program it launched");
    const auto record = kit.Record();
    // _stricmp ignores letter case, so a recorded folder that differs from AnsiFolder only in case
    // still passes; count() guards at() against a missing entry.
    check.That(record.count("cwdlong") && _stricmp(record.at("cwdlong").c_str(), kit.AnsiFolder().c_str()) == 0,
               "the program to start in the kit folder " + kit.AnsiFolder() + ", it started in " +
                   (record.count("cwdlong") ? record.at("cwdlong") : std::string("?")));
    return check.Result();
}

// Points every section at an executable that does not exist in the kit folder and runs twice, with
// /D and with /D /Q. Both logs must show LAUNCH_FAILED with error 2, the Win32 code for a file not
// found; only the /Q run may pass that error on as its exit code.
Outcome LaunchFailure(FieldRun& run) {
    FieldKit kit = run.NewKit("launch-failure");
    const std::string missing = kit.AnsiFolder() + "\\NOSUCH.EXE";
    kit.WriteIni(EverySection(missing));
    Checks check;
    std::string why;
    for (const char* args : {"/D", "/D /Q"}) {
        RunSpec spec;
        spec.args = args;
        const RunResult result = kit.Run(spec);
        if (!check.That(result.Ran(&why), why)) break;
        check.Lines(result.log, {Line("LAUNCHING", {missing}), Line("LAUNCH_FAILED", {"2"}), Line("MAIN_EXIT")},
                    std::string(args) + " run");
        // Without /Q the exit code must stay 0 even though the launch failed.
        const unsigned long expected = std::string(args) == "/D" ? 0 : 2;
        check.That(result.exitCode == expected, std::string(args) + " exit code " + Number(expected) +
                                                    ", got " + Number(result.exitCode));
    }
    return check.Result();
}

}  // namespace

// Appends each scenario as its name, a one-line description and the function that runs it, all
// grouped under parts/.
void AddPartsScenarios(std::vector<Scenario>& scenarios) {
    scenarios.push_back({"parts/section", "SETUP.EXE reads the section of the running Windows and user, and only it",
                         SectionForThisWindows});
    scenarios.push_back({"parts/path-checks", "CheckPath: files by size, folders by ;0 only, no trailing backslash or wildcard",
                         PathChecks});
    scenarios.push_back({"parts/drive-checks", "FreeSpace: \\DRIVE_X:;N passes with N MB free and stops the launch without",
                         DriveChecks});
    scenarios.push_back({"parts/macros", "$INSDIR$, $INSDIRLONG$, $PROGFILES$, dates with offsets and %VARIABLES% in check paths",
                         MacrosAndDates});
    scenarios.push_back({"parts/visible", "Visible, /D, EnableDebug and Log decide the log and the program's show state",
                         VisibleAndDebugging});
    scenarios.push_back({"parts/message-box", "the message box shows the section's title (or the default) and text before the launch",
                         MessageBox});
    scenarios.push_back({"parts/wait", "the program starts in the kit folder and is waited for, its exit code logged",
                         WaitForTheProgram});
    scenarios.push_back({"parts/launch-failure", "a program that cannot start is logged with its error; /Q exits with it",
                         LaunchFailure});
}
