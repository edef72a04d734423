// The launch script against an injected INI file and recorded actions: the log lines of each
// outcome, the section that the category names, the message box title, the show value and the
// change of folder before the launch.
#include "launch/launchscript.h"

#include <gtest/gtest.h>

#include "fake_dos_devices.h"
#include "temp_path.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "host/platform.h"
#include "identity/translator.h"
#include "identity/kitfolderfiles.h"
#include "launch/distcheckpath.h"
#include "launch/elevatedrestart.h"
#include "launch/kitseal.h"
#include "launch/ownprogramfile.h"
#include "launch/run.h"
#include "launch/runlog.h"
#include "launch/runresult.h"
#include "runloglines.h"

namespace {

// section -> key -> value; a key absent from the map is missing from the file.
std::map<std::string, std::map<std::string, std::string>> g_ini;
// Each read adds "section/key", so WasRead can match a key by its "/Key" suffix whatever section
// it was read from, and reads of missing keys count too.
std::vector<std::string> g_keysRead;  // "section/key" of every read
// Kept beside the keys so EveryKeyIsReadFromTheRunsIni can check that each read named the run's
// INI file.
std::vector<std::string> g_pathsRead;  // the file of every read
// Box, folder, launch and restart actions append here in the order the script calls them, and
// tests compare the whole vector to fix that order.
std::vector<std::string> g_events;    // the actions, in order

// Stands in for the platform's profile reader: a missing section or key yields the default, and a
// null default is read as empty. At most size - 1 characters are copied and the buffer is always
// terminated; the copied length is returned. Example: a 7-character value with size 4 gives length
// 3, the first three characters, and returns 3.
unsigned FakeProfile(const char* section, const char* key, const char* def, char* buffer,
                     unsigned size, const char* path) {
    // Recorded before the lookup, so a read of a key that is absent still shows in g_keysRead and
    // g_pathsRead.
    g_keysRead.push_back(std::string(section) + "/" + key);
    g_pathsRead.push_back(path);
    std::string value = def ? def : "";
    auto s = g_ini.find(section);
    if (s != g_ini.end()) {
        auto k = s->second.find(key);
        if (k != s->second.end()) value = k->second;  // an empty value comes back empty
    }
    // A value shorter than the buffer is copied whole; otherwise it is cut to fit, leaving room
    // for the terminator.
    std::size_t length = value.size() < size ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return unsigned(length);
}

// With platform 2 this word names the "Windows NT - Privileged" category, as
// TheCategoryNamesTheSection shows; SetUp restores both defaults before each case.
unsigned long g_platformId = 2;
unsigned long g_versionWord = 0x0A280105;
// Reports only the platform id and answers success, so the category depends on g_platformId and
// g_versionWord alone.
int FakeVersionEx(unsigned long* platformId) {
    *platformId = g_platformId;
    return 1;
}
unsigned long FakeVersion() { return g_versionWord; }

// TheBoxComesBeforeTheLaunch and the failure tests set this to 0; the script must then stop
// without a folder change or launch.
int g_boxShown = 1;  // what the box answers: 0 when it cannot be shown
// Lets a test act at the moment the box is up, as SealedScriptTest does to replace the kit folder
// mid-run.
std::function<void()> g_whileBoxShows;  // done while the box is up, when set
// Records the title and text exactly as the script hands them over, so expectations show the
// default title, any translation and the unexpanded tokens.
int RecordBox(const std::string& text, const std::string& title) {
    g_events.push_back("box title=" + title + " text=" + text);
    if (g_whileBoxShows) g_whileBoxShows();
    return g_boxShown;
}
void RecordFolder(const char* path) { g_events.push_back(std::string("cd ") + path); }
// Handed back as the launch's answer; EachOutcomeAnswersItsResult shows it becoming the run's
// result unchanged, such as 3010 or 193.
unsigned long g_launchResult = 0;  // what the launch answers
// Writes a marker into the run's own log, so tests can see where the launch falls among the
// script's log lines.
unsigned long RecordLaunch(const char* command, int showValue, RunLog& log) {
    log << "(launched)\n";
    g_events.push_back(std::string("launch ") + command + " show=" + std::to_string(showValue));
    return g_launchResult;
}
// The outcome the restart returns: started, ended, exitCode and error drive which path the script
// takes afterwards.
RestartOutcome g_restart;  // what the restart answers
const OwnProgramFile* g_restartOwnFile = nullptr;  // the held file the restart was handed
// Records program, parameters and folder in one entry so tests can check the drive, SUBST or UNC
// form of both paths and the added switch.
RestartOutcome RecordRestart(const RestartRequest& request, RunLog&) {
    g_events.push_back("restart " + request.program + " [" + request.parameters + "] in " +
                       request.folder);
    // Kept so a test can check that the run's held own file is passed through to the restart by
    // pointer.
    g_restartOwnFile = request.ownFile;
    return g_restart;
}

// The four recorded actions in the order ScriptActions takes them: box, folder change, launch and
// restart.
const ScriptActions kRecorded = {RecordBox, RecordFolder, RecordLaunch, RecordRestart};
const char* const kFolder = "C:\\KITS\\";

class ScriptTest : public ::testing::Test {
protected:
    // Tests with case tables call SetUp again for each case, so every global is reset here;
    // otherwise one case's INI, events or answers would carry into the next.
    void SetUp() override {
        g_ini.clear();
        g_keysRead.clear();
        g_pathsRead.clear();
        g_events.clear();
        g_boxShown = 1;
        g_whileBoxShows = nullptr;
        g_restartOwnFile = nullptr;
        g_launchResult = 0;
        g_restart = RestartOutcome();
        g_platformId = 2;
        g_versionWord = 0x0A280105;
        // The fakes go into the shared platform table; TearDown's ResetPlatform puts the real
        // functions back.
        ThePlatform().getProfileString = FakeProfile;
        ThePlatform().getVersionEx = FakeVersionEx;
        ThePlatform().getVersion = FakeVersion;
        logPath_ = UniqueTempPath("launchscript_log");
        // Any file left under this path is removed before the run writes its log to it.
        std::remove(logPath_.c_str());
        start_ = RunStart();
        start_.iniPath = "C:\\KITS\\SETUP.INI";
        // The script reads every key through this INI, whose path FakeProfile then receives;
        // EveryKeyIsReadFromTheRunsIni swaps it for another file.
        start_.ini = KitIni(start_.iniPath);
        start_.moduleFolder = kFolder;
        start_.longFolder = kFolder;
    }
    // Restores the platform table, including functions that individual tests replace themselves.
    void TearDown() override { ResetPlatform(); }

    // Runs the script (debug: the launched program forced visible) and returns what it wrote
    // to the log; its result goes to result_.
    std::string Run(int debug = 0) {
        {
            // The log lives in an inner block so it has gone out of scope before its file is read
            // back and compared.
            RunLog log;
            EXPECT_TRUE(log.Open(logPath_.c_str()));
            // With debug set, ShowValueFollowsVisibleUnlessDebugging expects show=1 even where
            // Visible says No.
            start_.forceVisible = debug;
            result_ = RunLaunchScript(start_, *translator_, log, kRecorded, folders_);
        }
        // Read in binary so the log's line endings reach the comparison exactly as written.
        std::ifstream in(logPath_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Matches by suffix: "/Visible" matches "Windows NT - Privileged/Visible", so a test can ask
    // whether a key was read without naming its section.
    bool WasRead(const std::string& key) const {
        for (const std::string& read : g_keysRead)
            if (read.size() >= key.size() && read.compare(read.size() - key.size(), key.size(), key) == 0)
                return true;
        return false;
    }

    std::string logPath_;
    RunStart start_;                // iniPath and folders of the kit C:\KITS\, no switch
    // The box's language: English, which reads no lookup file, unless a test gives another.
    Translator english_{kFolder, kEnglishLanguage, [](unsigned char) { return 0; }};
    Translator* translator_ = &english_;
    // Left at this value until a Run sets it; SetUp does not reset it, and each Run overwrites it.
    unsigned long result_ = 12345;  // of the last Run
    // Declared before folders_, which holds its address, so it is built first;
    // PathChecksExpandTheFoldersTheScriptIsGiven replaces its value while keeping that address.
    ProgramFilesCache programFiles_ = GivenProgramFilesFolder("C:\\Program Files");
    // The kit pair is the short folder then the long one: $INSDIR$ expands with the first and
    // $INSDIRLONG$ with the second.
    CheckFolders folders_ = {{kFolder, kFolder}, &programFiles_};
};

const char* const kNt = "Windows NT - Privileged";

TEST_F(ScriptTest, NothingToDoWithoutCommandOrMessage) {
    // Each case leaves the category's section with no usable Command or MessageText, from no
    // section at all to both keys present but empty.
    struct Case { const char* name; std::map<std::string, std::string> keys; bool section; } cases[] = {
        {"no section", {}, false},
        {"empty section", {}, true},
        {"title only", {{"MessageTitle", "Kit"}}, true},
        {"empty command and text", {{"Command", ""}, {"MessageText", ""}, {"MessageTitle", "T"}}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.section) g_ini[kNt] = c.keys;
        // A Command in another category's section must not be picked up: only the section the
        // category names is read.
        g_ini["Windows 98"]["Command"] = "OTHER.EXE";  // another category's section is not read
        EXPECT_EQ(Run(),
                  Logged("OPERATING_SYSTEM", {"Windows NT - Privileged"})
                  + Logged("NO_COMMAND", {"Windows NT - Privileged"}))
            << c.name;
        // No events means no box, no folder change and no launch.
        EXPECT_TRUE(g_events.empty()) << c.name;
        // The run ends before the path checks, so CheckPath is never read.
        EXPECT_FALSE(WasRead("/CheckPath")) << c.name;
    }
}

// A missing title and text are logged as empty, the checks are logged before the launch, and the
// launch's marker comes last.
TEST_F(ScriptTest, LaunchLogsTheSectionThenEntersTheKitFolderAndLaunches) {
    g_ini[kNt] = {{"Command", "%KITDIR%\\APP.EXE /q"}};
    EXPECT_EQ(Run(),
              Logged("OPERATING_SYSTEM", {"Windows NT - Privileged"})
              + Logged("COMMAND", {"%KITDIR%\\APP.EXE /q"})
              + Logged("MESSAGE_TITLE", {""})
              + Logged("MESSAGE_TEXT", {""})
              + Logged("PACKAGE_NOT_INSTALLED")
              + Logged("DISK_SPACE_COMPLETED")
              + "(launched)\n");
    // The command goes to the launcher as read; the launcher expands it.
    EXPECT_EQ(g_events, (std::vector<std::string>{"cd C:\\KITS\\",
                                                  "launch %KITDIR%\\APP.EXE /q show=1"}));
}

// Each pair of platform id and version word must pick its own section; the category is taken from
// these values in the cases as shown.
TEST_F(ScriptTest, TheCategoryNamesTheSection) {
    struct Case { unsigned long platform; unsigned long word; const char* category; } cases[] = {
        {1, 0xC0000A04, "Windows 98"},
        {1, 0xC3B60004, "Windows 95"},
        {0, 0x80000A03, "Unrecognized"},
        {2, 0x0A280105, "Windows NT - Privileged"},
    };
    for (const Case& c : cases) {
        SetUp();
        g_platformId = c.platform;
        g_versionWord = c.word;
        // Every section gets a Command that names itself, so the launched command reveals which
        // section was read.
        for (const char* section : {"Windows 98", "Windows 95", "Unrecognized", kNt})
            g_ini[section]["Command"] = std::string("RUN-") + section;
        std::string log = Run();
        // rfind at position 0 checks that the log begins with the category line.
        EXPECT_EQ(log.rfind(Logged("OPERATING_SYSTEM", {c.category}), 0), 0u) << log;
        // Two events: the folder change and then the launch.
        ASSERT_EQ(g_events.size(), 2u) << c.category;
        EXPECT_EQ(g_events[1], std::string("launch RUN-") + c.category + " show=1");
    }
}

TEST_F(ScriptTest, ShowValueFollowsVisibleUnlessDebugging) {
    // A missing or empty Visible, or a yes-like word, gives show 1; No, 0, FALSE and Off give 0;
    // debug forces 1 even over No and 0.
    struct Case { const char* visible; int debug; int show; } cases[] = {
        {nullptr, 0, 1}, {"", 0, 1},     {"Yes", 0, 1},  {"y", 0, 1},   {"1", 0, 1},
        {"TRUE", 0, 1},  {"On", 0, 1},   {"No", 0, 0},   {"0", 0, 0},   {"FALSE", 0, 0},
        {"Off", 0, 0},   {"No", 1, 1},   {"0", 1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        g_ini[kNt]["Command"] = "APP.EXE";
        if (c.visible) g_ini[kNt]["Visible"] = c.visible;
        Run(c.debug);
        ASSERT_EQ(g_events.size(), 2u);
        EXPECT_EQ(g_events[1], "launch APP.EXE show=" + std::to_string(c.show))
            << (c.visible ? c.visible : "(missing)") << " debug " << c.debug;
    }
}

// An empty MessageTitle gets the default title built from the utility's file name, and with no
// Command nothing is launched after the box.
TEST_F(ScriptTest, MessageOnlyShowsTheBoxWithTheDefaultTitleAndLaunchesNothing) {
    g_ini[kNt] = {{"MessageText", "Insert disk 2"}, {"MessageTitle", ""}};
    EXPECT_EQ(Run(),
              Logged("OPERATING_SYSTEM", {"Windows NT - Privileged"})
              + Logged("COMMAND", {""})
              + Logged("MESSAGE_TITLE", {""})
              + Logged("MESSAGE_TEXT", {"Insert disk 2"})
              + Logged("PACKAGE_NOT_INSTALLED")
              + Logged("DISK_SPACE_COMPLETED"));
    // The fake module path is C:\KITS\SETUP.EXE.
    EXPECT_EQ(g_events, (std::vector<std::string>{"box title=Orvanex - SETUP.EXE text=Insert disk 2"}));
    // Visible is read only on the way to a launch, which never comes here.
    EXPECT_FALSE(WasRead("/Visible"));
}

// Ten megabytes free everywhere, so a FreeSpace figure of 5 passes and 20 fails in the case below.
int FakeDiskFree(const char*, std::uint64_t* freeBytes) {
    *freeBytes = std::uint64_t(10) << 20;  // 10 MB on every drive
    return 1;
}

TEST_F(ScriptTest, AnInstalledPackageOrTooLittleSpaceStopsBeforeBoxAndLaunch) {
    // A file that exists natively stands for the installed package.
    const std::string present = UniqueTempPath("launchscript_present");
    { std::ofstream(present) << "x"; }
    ThePlatform().getDiskFreeBytes = FakeDiskFree;
    struct Case { const char* name; std::string checkPath; std::string freeSpace;
                  std::string outcome; } cases[] = {
        {"installed", "/nonexistent/a.exe," + present, "", Logged("PACKAGE_INSTALLED")},
        {"too little space", "/nonexistent/a.exe", "\\DRIVE_C:;5,\\DRIVE_D:;20",
         Logged("INSUFFICIENT_SPACE")},
    };
    for (const Case& c : cases) {
        SetUp();
        ThePlatform().getDiskFreeBytes = FakeDiskFree;
        g_ini[kNt] = {{"Command", "APP.EXE"}, {"MessageText", "Hello"}, {"Visible", "No"},
                      {"CheckPath", c.checkPath}, {"FreeSpace", c.freeSpace}};
        std::string log = Run();
        const std::string text = Logged("MESSAGE_TEXT", {"Hello"});
        // Only what follows the MESSAGE_TEXT line is compared, which is where the checks are
        // logged.
        const std::string tail = log.substr(log.find(text) + text.size());
        // The installed case stops right after the found path, with no space lines at all; the
        // space case first logs that the package is not installed.
        if (c.freeSpace.empty()) {
            EXPECT_EQ(tail, Logged("CHECK_PATH_FAILED", {"0", "/nonexistent/a.exe", "-1"})
                            + Logged("CHECK_PATH_FOUND", {"1", present, "-1"}) + c.outcome)
                << c.name;
        } else {
            EXPECT_EQ(tail, Logged("CHECK_PATH_FAILED", {"0", "/nonexistent/a.exe", "-1"})
                            + Logged("PACKAGE_NOT_INSTALLED")
                            + Logged("DISK_SPACE_OK", {"0", "C:", "5"})
                            + Logged("DISK_SPACE_FAILED", {"1", "D:", "20"}) + c.outcome)
                << c.name;
        }
        EXPECT_TRUE(g_events.empty()) << c.name;  // no box, no folder change, no launch
        // Visible is not read when the run stops before the launch.
        EXPECT_FALSE(WasRead("/Visible")) << c.name;
    }
    std::remove(present.c_str());
}

TEST_F(ScriptTest, PathChecksExpandTheFoldersTheScriptIsGiven) {
    // Native folders stand in for the kit's: the long one exists, the short one does not.
    const std::string present = UniqueTempPath("launchscript_folder");
    { std::ofstream(present) << "x"; }
    // The native folder keeps its trailing slash, so "$PROGFILES$" + name forms a full path with
    // no separator added.
    const std::string folder = present.substr(0, present.rfind('/') + 1);
    const std::string name = present.substr(folder.size());
    // The short kit folder does not exist while the long one holds the file, so $INSDIR$ must fail
    // and $INSDIRLONG$ would succeed.
    folders_.kit = {"/nonexistent/", folder};
    programFiles_ = GivenProgramFilesFolder(folder);
    g_ini[kNt] = {{"Command", "APP.EXE"},
                  {"CheckPath", "$INSDIR$/" + name + ",$PROGFILES$" + name + ",$INSDIRLONG$/" + name}};
    std::string log = Run();
    EXPECT_NE(log.find(Logged("CHECK_PATH_FAILED", {"0", "$INSDIR$/" + name, "-1"}) +
                       Logged("CHECK_PATH_FOUND", {"1", "$PROGFILES$" + name, "-1"})),
              std::string::npos)
        << log;
    std::remove(present.c_str());
}

// The box is shown before the folder change and launch, and %TITLE% and %ALL% reach it as written,
// not expanded.
TEST_F(ScriptTest, TheBoxComesBeforeTheLaunchAndIsShownUnexpanded) {
    g_ini[kNt] = {{"Command", "APP.EXE"}, {"MessageTitle", "My %TITLE%"},
                  {"MessageText", "Close %ALL% programs"}, {"Visible", "No"}};
    std::string log = Run();
    EXPECT_NE(log.find(Logged("MESSAGE_TITLE", {"My %TITLE%"}) +
                       Logged("MESSAGE_TEXT", {"Close %ALL% programs"})),
              std::string::npos)
        << log;
    EXPECT_EQ(g_events, (std::vector<std::string>{"box title=My %TITLE% text=Close %ALL% programs",
                                                  "cd C:\\KITS\\", "launch APP.EXE show=0"}));
}

// INI values quoted in the log never break its lines (a profile reader may hand back a CR).
TEST_F(ScriptTest, QuotedIniValuesStayOnTheirLines) {
    // CR and LF inside values would split log lines; the log shows them as <CR> and <LF> so each
    // value stays on its line.
    g_ini[kNt] = {{"Command", "APP.EXE\r/q"}, {"MessageTitle", "T\rU"}, {"MessageText", "A\nB"},
                  {"CheckPath", "C:\\NO\rSUCH"}};
    std::string log = Run();
    EXPECT_NE(log.find(Logged("COMMAND", {"APP.EXE<CR>/q"}) + Logged("MESSAGE_TITLE", {"T<CR>U"}) +
                       Logged("MESSAGE_TEXT", {"A<LF>B"}) +
                       Logged("CHECK_PATH_FAILED", {"0", "C:\\NO<CR>SUCH", "-1"})),
              std::string::npos)
        << log;
}

// g_boxShown 0 makes the box fail; whether or not a command is set, the run logs BOX_FAILED and
// ends.
TEST_F(ScriptTest, ABoxThatCannotBeShownStopsTheRunBeforeTheLaunch) {
    // With or without a command: the box may tell the user what to do first, so nothing is
    // launched and the log says why.
    for (const char* command : {"APP.EXE", ""}) {
        SetUp();
        g_boxShown = 0;
        g_ini[kNt] = {{"Command", command}, {"MessageTitle", "Kit"}, {"MessageText", "Read me"}};
        std::string log = Run();
        const std::string text = Logged("MESSAGE_TEXT", {"Read me"});
        const std::string tail = log.substr(log.find(text) + text.size());
        EXPECT_EQ(tail, Logged("PACKAGE_NOT_INSTALLED")
                        + Logged("DISK_SPACE_COMPLETED")
                        + Logged("BOX_FAILED"))
            << command;
        // Only the box event: the failed box stops the run before the folder change and launch.
        EXPECT_EQ(g_events, (std::vector<std::string>{"box title=Kit text=Read me"})) << command;
        EXPECT_FALSE(WasRead("/Visible")) << command;
    }
}

}  // namespace

namespace {

// Every outcome's result, which an unattended run exits with.
TEST_F(ScriptTest, EachOutcomeAnswersItsResult) {
    // An existing native file serves as the installed package in the "installed" case.
    const std::string present = UniqueTempPath("launchscript_result");
    { std::ofstream(present) << "x"; }
    struct Case { const char* name; std::map<std::string, std::string> keys; int box;
                  unsigned long launch; unsigned long result; } cases[] = {
        {"no section", {}, 1, 0, kResultNothingToLaunch},
        {"message alone", {{"MessageText", "Hi"}}, 1, 0, kResultNothingToLaunch},
        {"box not shown", {{"Command", "APP.EXE"}, {"MessageText", "Hi"}}, 0, 0,
         kResultNothingToLaunch},
        {"installed", {{"Command", "APP.EXE"}, {"CheckPath", present}}, 1, 0, kResultDone},
        {"no space", {{"Command", "APP.EXE"}, {"FreeSpace", "\\DRIVE_C:;999999999"}}, 1, 0,
         kResultDiskFull},
        {"reboot", {{"Command", "APP.EXE"}}, 1, 3010, 3010},
        {"launch failed", {{"Command", "APP.EXE"}}, 1, 193, 193},
        {"crash", {{"Command", "APP.EXE"}}, 1, 0xC0000005ul, 0xC0000005ul},
    };
    for (const Case& c : cases) {
        SetUp();
        // An empty key map leaves the category's section out entirely, not merely empty.
        if (!c.keys.empty()) g_ini[kNt] = c.keys;
        g_boxShown = c.box;
        g_launchResult = c.launch;
        Run();
        EXPECT_EQ(result_, c.result) << c.name;
    }
    std::remove(present.c_str());
}

// With quiet set, the box is never tried, its title and text are logged instead, and the run goes
// on as if OK were pressed.
TEST_F(ScriptTest, QuietLogsTheBoxInsteadAndGoesOnAsIfOkWerePressed) {
    start_.quiet = 1;
    g_boxShown = 0;  // a box would fail: it must not even be tried
    g_ini[kNt] = {{"Command", "APP.EXE"}, {"MessageTitle", "Kit"},
                  {"MessageText", "Close all programs"}, {"Visible", "No"}};
    g_launchResult = 1641;
    const std::string log = Run();
    EXPECT_NE(log.find(Logged("DISK_SPACE_COMPLETED")
                       + Logged("BOX_NOT_SHOWN_QUIET", {"Kit", "Close all programs"})
                       + "(launched)\n"),
              std::string::npos)
        << log;
    // Visible=No still applies, so the quiet launch uses show 0.
    EXPECT_EQ(g_events, (std::vector<std::string>{"cd C:\\KITS\\", "launch APP.EXE show=0"}));
    // The launch's answer 1641 becomes the run's result as it is.
    EXPECT_EQ(result_, 1641u);
}

// The box in the user's language: the texts as written are the keys of a lookup file's records,
// nothing in them is replaced, and the default title is the utility's own.
TEST_F(ScriptTest, TheBoxIsInTheTranslatorsLanguageWhereALookupFileHasItsTexts) {
    char pattern[] = "/tmp/boxlanguage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The lookup file's name joins the first component stem and the German code DE, the values
    // ComponentName(0) and LanguageCode(2) return.
    const std::string folder = pattern, lookup = folder + "/RuzIreDE.LKP";
    // SETUP.EXE computes each key itself from the source text: the first numbers are not read.
    std::ofstream(lookup, std::ios::binary)
        << "0 0 \"Example Tool\" \"Beispielwerkzeug\"\r\n"
           "0 0 \"Please close all programs.\" \"Bitte alle Programme schlie\xDF" "en.\\nDann OK.\"\r\n"
           "0 0 \"$PKGNAME$ setup\" \"$PKGNAME$-Einrichtung $PKGFULLNAME$\"\r\n"
           "0 0 \"\" \"Leerer Titel\"\r\n";
    // Both translators share the folder, so the English case shows that English ignores a lookup
    // file that is present.
    Translator german(folder + "\\", kGermanLanguage, [](unsigned char) { return 0; });
    Translator english(folder + "\\", kEnglishLanguage, [](unsigned char) { return 0; });
    struct Case {
        const char* name;
        Translator* translator;
        const char* title;
        const char* text;
        const char* shownTitle;
        const char* shownText;
    } cases[] = {
        {"both translated", &german, "Example Tool", "Please close all programs.",
         "Beispielwerkzeug", "Bitte alle Programme schlie\xDF" "en.\nDann OK."},
        {"a title without a record", &german, "Other Tool", "Please close all programs.",
         "Other Tool", "Bitte alle Programme schlie\xDF" "en.\nDann OK."},
        {"the default title", &german, "", "Please close all programs.", "Orvanex - SETUP.EXE",
         "Bitte alle Programme schlie\xDF" "en.\nDann OK."},
        {"tokens stay", &german, "$PKGNAME$ setup", "$PKGNAME$ setup",
         "$PKGNAME$-Einrichtung $PKGFULLNAME$", "$PKGNAME$-Einrichtung $PKGFULLNAME$"},
        {"a text in other letter case", &german, "example tool", "Please close all programs",
         "example tool", "Please close all programs"},
        {"English", &english, "Example Tool", "Please close all programs.", "Example Tool",
         "Please close all programs."},
    };
    for (const Case& c : cases) {
        SetUp();
        translator_ = c.translator;
        g_ini[kNt] = {{"MessageTitle", c.title}, {"MessageText", c.text}};
        // The log holds the texts as read from the INI; only the box is translated.
        EXPECT_EQ(Run(),
                  Logged("OPERATING_SYSTEM", {"Windows NT - Privileged"})
                  + Logged("COMMAND", {""})
                  + Logged("MESSAGE_TITLE", {c.title})
                  + Logged("MESSAGE_TEXT", {c.text})
                  + Logged("PACKAGE_NOT_INSTALLED")
                  + Logged("DISK_SPACE_COMPLETED")) << c.name;
        EXPECT_EQ(g_events, (std::vector<std::string>{std::string("box title=") + c.shownTitle +
                                                      " text=" + c.shownText}))
            << c.name;
    }
    // An unattended run logs the box it would have shown.
    SetUp();
    translator_ = &german;
    start_.quiet = 1;
    g_ini[kNt] = {{"MessageTitle", "Example Tool"}, {"MessageText", "Example Tool"}};
    // The quiet line carries the translated title and text, and no box event is recorded.
    EXPECT_NE(Run().find(Logged("BOX_NOT_SHOWN_QUIET", {"Beispielwerkzeug", "Beispielwerkzeug"})),
              std::string::npos);
    EXPECT_TRUE(g_events.empty());
    std::remove(lookup.c_str());
    rmdir(folder.c_str());
}

int g_stationVisible = 1;
// Stands in for the platform's check that the window station is visible; answering 0 means no
// desktop.
int FakeStationVisible() { return g_stationVisible; }

TEST_F(ScriptTest, NoBoxIsShownWithoutAVisibleDesktop) {
    ThePlatform().windowStationVisible = FakeStationVisible;
    // With no visible desktop the box is not tried: BOX_NO_DESKTOP is logged and nothing is
    // launched.
    g_stationVisible = 0;
    g_ini[kNt] = {{"Command", "APP.EXE"}, {"MessageText", "Read me"}};
    const std::string log = Run();
    EXPECT_NE(log.find(Logged("DISK_SPACE_COMPLETED")
                       + Logged("BOX_NO_DESKTOP")),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("(launched)"), std::string::npos);
    EXPECT_TRUE(g_events.empty());
    // With /Q the window station is not asked: nothing is shown anyway.
    SetUp();
    ThePlatform().windowStationVisible = FakeStationVisible;
    // g_stationVisible is still 0 here, yet with quiet set the run launches, since the station is
    // never asked.
    start_.quiet = 1;
    g_ini[kNt] = {{"Command", "APP.EXE"}, {"MessageText", "Read me"}};
    Run();
    EXPECT_EQ(g_events.size(), 2u);
}

// ----- an administrator under UAC

const char* const kLimited = "Windows NT - Non-Privileged";
// By the case names below, 3 is a limited administrator, 2 elevated, 1 a standard user and 0
// before Vista; 3 is the default that leads to a restart.
int g_elevationType = 3;
int FakeElevationType() { return g_elevationType; }
std::map<std::string, std::string> g_universal;  // path -> its UNC name
// Returns 0 for a path with no entry or when the name and its terminator do not fit; otherwise
// copies both and returns the name's length.
unsigned FakeUniversalName(const char* path, char* buffer, unsigned size) {
    auto found = g_universal.find(path);
    if (found == g_universal.end() || found->second.size() + 1 > size) return 0;
    std::memcpy(buffer, found->second.c_str(), found->second.size() + 1);
    return unsigned(found->second.size());
}

class UacScriptTest : public ScriptTest {
protected:
    // Both NT sections get commands, so ADMIN.EXE launched means the Privileged section was read
    // and USER.EXE the Non-Privileged one.
    void SetUp() override {
        ScriptTest::SetUp();
        g_elevationType = 3;
        g_universal.clear();
        ThePlatform().tokenElevationType = FakeElevationType;
        ThePlatform().getUniversalName = FakeUniversalName;
        // The service manager of the native platform grants full access, as Wine's does.
        g_ini[kNt] = {{"Command", "ADMIN.EXE"}};
        g_ini[kLimited] = {{"Command", "USER.EXE"}};
    }
};

TEST_F(UacScriptTest, ALimitedAdministratorRestartsElevatedAndEndsWithItsCode) {
    // The restart passes this command line on, adding /ELEVATED after it.
    start_.commandLine = "/D";
    const OwnProgramFile held;
    start_.ownFile = &held;
    g_restart.started = 1;
    g_restart.ended = 1;
    // 3010 is logged in decimal and hex, and becomes the run's result.
    g_restart.exitCode = 3010;
    EXPECT_EQ(Run(),
              Logged("OPERATING_SYSTEM", {"Windows NT - Non-Privileged"})
              + Logged("LIMITED_ADMINISTRATOR")
              + Logged("PACKAGE_NOT_INSTALLED")
              + Logged("RESTARTING_ELEVATED")
              + Logged("ELEVATED_RUN_ENDED", {"3010 (0x00000BC2)"}));
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "restart C:\\KITS\\SETUP.EXE [/D /ELEVATED] in C:\\KITS\\"}));
    EXPECT_EQ(result_, 3010u);
    // After a restart that ended, the Non-Privileged section's Command is never read.
    EXPECT_FALSE(WasRead(std::string(kLimited) + "/Command"));
    EXPECT_EQ(g_restartOwnFile, &held);  // the restart compares it with what it starts
}

// A kit on a SUBST drive, which the elevated session does not have, restarts by the folder the
// drive stands for, and by UNC where that lies on a mapped network drive.
TEST_F(UacScriptTest, FromASubstDriveTheRestartNamesTheFolderItStandsFor) {
    // S: points at a C: folder and W: at an N: folder; only the N: paths have UNC names.
    fakedosdevices::targets = {{"S:", "\\??\\C:\\Kits"}, {"W:", "\\??\\N:\\Kits"}};
    ThePlatform().queryDosDevice = fakedosdevices::QueryDosDevice;
    g_universal["N:\\Kits\\A\\SETUP.EXE"] = "\\\\server\\share\\Kits\\A\\SETUP.EXE";
    g_universal["N:\\Kits\\A\\"] = "\\\\server\\share\\Kits\\A\\";
    g_restart.started = 1;
    g_restart.ended = 1;
    // Events are cleared before each run, so only the W: run's restart remains and it names the
    // UNC paths.
    for (const char* folder : {"S:\\A\\", "W:\\A\\"}) {
        start_.moduleFolder = folder;
        g_events.clear();
        Run();
    }
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "restart \\\\server\\share\\Kits\\A\\SETUP.EXE [/ELEVATED] in "
                            "\\\\server\\share\\Kits\\A\\"}));
    // The S: run alone names the C: folder the drive stands for, and stays a drive path since that
    // folder has no UNC entry.
    start_.moduleFolder = "S:\\A\\";
    g_events.clear();
    Run();
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "restart C:\\Kits\\A\\SETUP.EXE [/ELEVATED] in C:\\Kits\\A\\"}));
}

// Which runs hold their own file from the start: those that could come to restart elevated,
// before the token is asked.
TEST(CouldRestartElevated, TheNtFamilyFromVistaOnWithoutQuietMarkerOrElevateNo) {
    // quiet, restarted and elevate mirror RunStart's fields; could is the expected answer of
    // CouldRestartElevated.
    struct Case { const char* name; unsigned long platform, version; int quiet, restarted, elevate, could; }
        cases[] = {
        {"Windows 10", 2, 0x0A, 0, 0, 1, 1},
        {"Vista", 2, 0x06, 0, 0, 1, 1},
        {"XP", 2, 0x0105, 0, 0, 1, 0},
        {"Windows 98", 1, 0x0A04, 0, 0, 1, 0},
        {"/Q", 2, 0x0A, 1, 0, 1, 0},
        {"restarted", 2, 0x0A, 0, 1, 1, 0},
        {"Elevate=No", 2, 0x0A, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g_platformId = c.platform;
        g_versionWord = c.version;
        // A plain TEST has no fixture, so the fakes are installed here and ResetPlatform restores
        // them at the end.
        ThePlatform().getVersionEx = FakeVersionEx;
        ThePlatform().getVersion = FakeVersion;
        RunStart start;
        start.quiet = c.quiet;
        start.restarted = c.restarted;
        start.elevate = c.elevate;
        EXPECT_EQ(CouldRestartElevated(start), c.could) << c.name;
    }
    ResetPlatform();
}

// Every key comes from the file the run's start names, which for a sealed kit is its copy.
TEST_F(UacScriptTest, EveryKeyIsReadFromTheRunsIni) {
    // The reads must name this file, not iniPath, which still names the kit's SETUP.INI.
    start_.ini = KitIni("C:\\TEMP\\KIT0123456789ABCDEF.INI");
    g_ini[kNt]["CheckPath"] = "C:\\none.txt";
    // The failed restart sends the run on to the Non-Privileged section, so keys of both sections
    // are read, seven or more in all.
    g_restart.error = 2;
    Run();
    EXPECT_GE(g_pathsRead.size(), 7u);
    for (const std::string& path : g_pathsRead) EXPECT_EQ(path, start_.ini.Path());
}

// A sealed kit whose folder's path names another folder by the time it would be handed on:
// replaced while the box is up, or before the restart (a junction retargeted, a folder moved
// where nothing stops it). The run stops as for a broken seal; unchanged, it goes on.
class SealedScriptTest : public UacScriptTest {
protected:
    // A fresh native folder serves as the kit, held from the start; the script is handed these
    // files to compare against later.
    void SetUp() override {
        UacScriptTest::SetUp();
        char pattern[] = "/tmp/sealedscript-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        kit_ = pattern;
        files_.SetFolder(kit_ + "\\");
        ASSERT_TRUE(files_.HoldFolder());
        start_.sealedFiles = &files_;
    }
    // Removes the kit and any folder moved away from it, since ReplaceKitFolder leaves both
    // behind.
    void TearDown() override {
        std::filesystem::remove_all(kit_);
        std::filesystem::remove_all(kit_ + "-away");
        UacScriptTest::TearDown();
    }
    // Moves the held folder aside and makes a new empty folder at the same path, so the path now
    // names another folder.
    void ReplaceKitFolder() {
        ASSERT_EQ(std::rename(kit_.c_str(), (kit_ + "-away").c_str()), 0);
        ASSERT_EQ(mkdir(kit_.c_str(), 0700), 0);
    }
    std::string kit_;
    KitFolderFiles files_;
};

// The box a broken seal shows, with the default title.
const std::string kSealBox = std::string("box title=Orvanex - SETUP.EXE text=") + kKitSealBrokenMessage;

TEST_F(SealedScriptTest, AKitFolderReplacedWhileTheBoxShowsLaunchesNothing) {
    // A standard user takes the Privileged section without a restart, so the box and the launch
    // come into play.
    g_elevationType = 1;
    g_ini[kNt] = {{"Command", "ADMIN.EXE"}, {"MessageText", "Close the other programs"}};
    // The hook clears itself first, so the seal box shown afterwards does not replace the folder a
    // second time.
    g_whileBoxShows = [this] {
        g_whileBoxShows = nullptr;
        ReplaceKitFolder();
    };
    const std::string log = Run();
    EXPECT_EQ(log.substr(log.find(Logged("DISK_SPACE_COMPLETED"))),
              Logged("DISK_SPACE_COMPLETED") + Logged("KIT_FOLDER_REPLACED"));
    // Two boxes: the INI's message and then the seal box; no folder change or launch follows.
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1], kSealBox);
    EXPECT_EQ(result_, kResultSealBroken);

    // Unattended: no box, its line instead, and the seal's exit code.
    SetUp();
    g_elevationType = 1;
    start_.quiet = 1;
    g_ini[kNt] = {{"Command", "ADMIN.EXE"}};
    // Replaced before the run; the quiet path must find the change without any box.
    ReplaceKitFolder();
    const std::string quiet = Run();
    // The quiet line carries the default title and an empty text, filled without a trailing part,
    // as FilledLine builds it.
    EXPECT_NE(quiet.find(Logged("DISK_SPACE_COMPLETED") + Logged("KIT_FOLDER_REPLACED") +
                         FilledLine("BOX_NOT_SHOWN_QUIET", {"Orvanex - SETUP.EXE", ""})),
              std::string::npos) << quiet;
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(result_, kResultSealBroken);
}

TEST_F(SealedScriptTest, AKitFolderReplacedBeforeTheRestartStartsNothing) {
    // The default limited administrator is on the way to a restart; the replaced folder stops it
    // before anything starts.
    ReplaceKitFolder();
    EXPECT_EQ(Run(), Logged("OPERATING_SYSTEM", {"Windows NT - Non-Privileged"}) +
                         Logged("LIMITED_ADMINISTRATOR") + Logged("PACKAGE_NOT_INSTALLED") +
                         Logged("KIT_FOLDER_REPLACED"));
    EXPECT_EQ(g_events, std::vector<std::string>{kSealBox});
    EXPECT_EQ(result_, kResultSealBroken);
}

// g_events is not cleared between the two runs, so both outcomes are checked in one list: the
// restart first, then the standard user's launch.
TEST_F(SealedScriptTest, AnUnchangedKitFolderLaunchesAndRestartsAsEver) {
    g_restart.started = 1;
    g_restart.ended = 1;
    Run();
    g_elevationType = 1;
    Run();
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "restart C:\\KITS\\SETUP.EXE [/ELEVATED] in C:\\KITS\\",
                            "cd C:\\KITS\\", "launch ADMIN.EXE show=1"}));
}

TEST_F(UacScriptTest, FromAMappedDriveTheRestartNamesTheKitByUnc) {
    // Both the program and its folder have UNC names, so the restart names the kit on the share.
    g_universal["C:\\KITS\\SETUP.EXE"] = "\\\\server\\share\\KITS\\SETUP.EXE";
    g_universal["C:\\KITS\\"] = "\\\\server\\share\\KITS\\";
    g_restart.started = 1;
    g_restart.ended = 1;
    Run();
    EXPECT_EQ(g_events, (std::vector<std::string>{"restart \\\\server\\share\\KITS\\SETUP.EXE "
                                                  "[/ELEVATED] in \\\\server\\share\\KITS\\"}));
}

TEST_F(UacScriptTest, ADeclinedOrFailedRestartGoesOnAsNonPrivileged) {
    // 1223 counts as declined; any other error, here 2, is logged as a failure with its number.
    struct Case { unsigned long error; std::string line; } cases[] = {
        {1223, Logged("ELEVATION_DECLINED")},
        {2, Logged("ELEVATION_FAILED", {"2"})},
    };
    for (const Case& c : cases) {
        SetUp();
        g_restart.error = c.error;
        const std::string log = Run();
        EXPECT_NE(log.find(Logged("RESTARTING_ELEVATED") + c.line +
                           Logged("COMMAND", {"USER.EXE"})),
                  std::string::npos)
            << log;
        // The restart, the folder change and the launch of the Non-Privileged command.
        ASSERT_EQ(g_events.size(), 3u) << log;
        EXPECT_EQ(g_events[2], "launch USER.EXE show=1");
    }
}

TEST_F(UacScriptTest, AnInstalledPackageIsNeverPromptedFor) {
    // The path check comes before the elevation prompt, so an installed package ends the run
    // without a restart.
    const std::string present = UniqueTempPath("launchscript_admin");
    { std::ofstream(present) << "x"; }
    g_ini[kNt]["CheckPath"] = present;
    EXPECT_EQ(Run(),
              Logged("OPERATING_SYSTEM", {"Windows NT - Non-Privileged"})
              + Logged("LIMITED_ADMINISTRATOR")
              + Logged("CHECK_PATH_FOUND", {"0", present, "-1"})
              + Logged("PACKAGE_INSTALLED"));
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(result_, kResultDone);
    std::remove(present.c_str());
}

// ended 0 means the wait ended without an exit code: the log stops at RESTARTING_ELEVATED and the
// result is kResultShutdown.
TEST_F(UacScriptTest, AWaitEndedBySessionEndWritesNoExitCode) {
    g_restart.started = 1;
    g_restart.ended = 0;
    const std::string log = Run();
    const std::string restarting = Logged("RESTARTING_ELEVATED");
    EXPECT_EQ(log.substr(log.size() - restarting.size()), restarting);
    EXPECT_EQ(result_, kResultShutdown);
}

// No restart: each of these runs its own category's section without asking.
TEST_F(UacScriptTest, NoRestartWhereNothingCanOrMayBeElevated) {
    struct Case { const char* name; int elevationType; int quiet, restarted, elevate;
                  bool privilegedCommand; unsigned long platform; const char* launched; } cases[] = {
        {"Elevate=No", 3, 0, 0, 0, true, 2, "USER.EXE"},
        {"/Q", 3, 1, 0, 1, true, 2, "USER.EXE"},
        {"restarted, still limited", 3, 0, 1, 1, true, 2, "USER.EXE"},
        {"no Privileged Command", 3, 0, 0, 1, false, 2, "USER.EXE"},
        {"standard user", 1, 0, 0, 1, true, 2, "ADMIN.EXE"},  // the service manager decides
        {"elevated", 2, 0, 0, 1, true, 2, "ADMIN.EXE"},
        {"before Vista", 0, 0, 0, 1, true, 2, "ADMIN.EXE"},
        {"Windows 98", 3, 0, 0, 1, true, 1, "ME.EXE"},
    };
    for (const Case& c : cases) {
        SetUp();
        g_elevationType = c.elevationType;
        g_platformId = c.platform;
        // One version word for every case; platform and elevation type decide each case, and with
        // platform 1 it names Windows 98.
        g_versionWord = 0xC0000A04;
        start_.quiet = c.quiet;
        start_.restarted = c.restarted;
        start_.elevate = c.elevate;
        // Without a Privileged Command there is nothing to elevate for, so the limited run
        // launches USER.EXE.
        if (!c.privilegedCommand) g_ini[kNt].erase("Command");
        // Read only in the platform 1 case, whose launch of ME.EXE shows that section was taken.
        g_ini["Windows 98"]["Command"] = "ME.EXE";
        const std::string log = Run();
        EXPECT_EQ(log.find(Logged("RESTARTING_ELEVATED")), std::string::npos) << c.name;
        EXPECT_EQ(log.find(Logged("LIMITED_ADMINISTRATOR")), std::string::npos) << c.name;
        ASSERT_EQ(g_events.size(), 2u) << c.name << "\n" << log;
        EXPECT_EQ(g_events[1], std::string("launch ") + c.launched + " show=1") << c.name;
    }
}

// The elevated run: a restarted run whose token is elevated takes the Privileged section.
TEST_F(UacScriptTest, TheElevatedRunTakesThePrivilegedSection) {
    // A restarted run whose token is elevated takes the Privileged section and launches without
    // asking again.
    start_.restarted = 1;
    g_elevationType = 2;
    const std::string log = Run();
    EXPECT_EQ(log.rfind(Logged("OPERATING_SYSTEM", {"Windows NT - Privileged"}), 0), 0u) << log;
    EXPECT_EQ(g_events, (std::vector<std::string>{"cd C:\\KITS\\", "launch ADMIN.EXE show=1"}));
}

}  // namespace
