// The launch script against an injected INI file and recorded actions: the log lines of each
// outcome, the section that the category names, the message box title, the show value and the
// change of folder before the launch.
#include "launch/launchscript.h"

#include <gtest/gtest.h>

#include "temp_path.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/platform.h"
#include "launch/distcheckpath.h"
#include "launch/runlog.h"

namespace {

// section -> key -> value; a key absent from the map is missing from the file.
std::map<std::string, std::map<std::string, std::string>> g_ini;
std::vector<std::string> g_keysRead;  // "section/key" of every read
std::vector<std::string> g_events;    // the actions, in order

unsigned FakeProfile(const char* section, const char* key, const char* def, char* buffer,
                     unsigned size, const char*) {
    g_keysRead.push_back(std::string(section) + "/" + key);
    std::string value = def ? def : "";
    auto s = g_ini.find(section);
    if (s != g_ini.end()) {
        auto k = s->second.find(key);
        if (k != s->second.end()) value = k->second;  // an empty value comes back empty
    }
    std::size_t length = value.size() < size ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return unsigned(length);
}

unsigned long g_platformId = 2;
unsigned long g_versionWord = 0x0A280105;
int FakeVersionEx(unsigned long* platformId) {
    *platformId = g_platformId;
    return 1;
}
unsigned long FakeVersion() { return g_versionWord; }

int g_boxShown = 1;  // what the box answers: 0 when it cannot be shown
int RecordBox(const std::string& text, const std::string& title) {
    g_events.push_back("box title=" + title + " text=" + text);
    return g_boxShown;
}
void RecordFolder(const char* path) { g_events.push_back(std::string("cd ") + path); }
int RecordLaunch(const char* command, int showValue, RunLog& log) {
    log << "(launched)\n";
    g_events.push_back(std::string("launch ") + command + " show=" + std::to_string(showValue));
    return 1;
}

const ScriptActions kRecorded = {RecordBox, RecordFolder, RecordLaunch};
const char* const kFolder = "C:\\KITS\\";

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ini.clear();
        g_keysRead.clear();
        g_events.clear();
        g_boxShown = 1;
        g_platformId = 2;
        g_versionWord = 0x0A280105;
        ThePlatform().getProfileString = FakeProfile;
        ThePlatform().getVersionEx = FakeVersionEx;
        ThePlatform().getVersion = FakeVersion;
        logPath_ = UniqueTempPath("launchscript_log");
        std::remove(logPath_.c_str());
    }
    void TearDown() override { ResetPlatform(); }

    // Runs the script and returns what it wrote to the log.
    std::string Run(int debug = 0) {
        {
            RunLog log;
            EXPECT_TRUE(log.Open(logPath_.c_str()));
            RunLaunchScript("C:\\KITS\\SETUP.INI", kFolder, debug, log, kRecorded, folders_);
        }
        std::ifstream in(logPath_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool WasRead(const std::string& key) const {
        for (const std::string& read : g_keysRead)
            if (read.size() >= key.size() && read.compare(read.size() - key.size(), key.size(), key) == 0)
                return true;
        return false;
    }

    std::string logPath_;
    ProgramFilesCache programFiles_ = GivenProgramFilesFolder("C:\\Program Files");
    CheckFolders folders_ = {{kFolder, kFolder}, &programFiles_};
};

const char* const kNt = "Windows NT - Privileged";

TEST_F(ScriptTest, NothingToDoWithoutCommandOrMessage) {
    struct Case { const char* name; std::map<std::string, std::string> keys; bool section; } cases[] = {
        {"no section", {}, false},
        {"empty section", {}, true},
        {"title only", {{"MessageTitle", "Kit"}}, true},
        {"empty command and text", {{"Command", ""}, {"MessageText", ""}, {"MessageTitle", "T"}}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.section) g_ini[kNt] = c.keys;
        g_ini["Windows 98"]["Command"] = "OTHER.EXE";  // another category's section is not read
        EXPECT_EQ(Run(),
                  "Operating system : Windows NT - Privileged. Checking for target command\n"
                  "No command or message specified for Windows NT - Privileged. Nothing to do\n")
            << c.name;
        EXPECT_TRUE(g_events.empty()) << c.name;
        EXPECT_FALSE(WasRead("/CheckPath")) << c.name;
    }
}

TEST_F(ScriptTest, LaunchLogsTheSectionThenEntersTheKitFolderAndLaunches) {
    g_ini[kNt] = {{"Command", "%KITDIR%\\APP.EXE /q"}};
    EXPECT_EQ(Run(),
              "Operating system : Windows NT - Privileged. Checking for target command\n"
              "Command : %KITDIR%\\APP.EXE /q\n"
              "Message Title : <>\n"
              "Message Text : <>\n"
              "Package is not already installed\n"
              "Disk space check completed successfully\n"
              "(launched)\n");
    // The command goes to the launcher as read; the launcher expands it.
    EXPECT_EQ(g_events, (std::vector<std::string>{"cd C:\\KITS\\",
                                                  "launch %KITDIR%\\APP.EXE /q show=1"}));
}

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
        for (const char* section : {"Windows 98", "Windows 95", "Unrecognized", kNt})
            g_ini[section]["Command"] = std::string("RUN-") + section;
        std::string log = Run();
        EXPECT_EQ(log.rfind(std::string("Operating system : ") + c.category +
                                ". Checking for target command\n", 0),
                  0u)
            << log;
        ASSERT_EQ(g_events.size(), 2u) << c.category;
        EXPECT_EQ(g_events[1], std::string("launch RUN-") + c.category + " show=1");
    }
}

TEST_F(ScriptTest, ShowValueFollowsVisibleUnlessDebugging) {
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

TEST_F(ScriptTest, MessageOnlyShowsTheBoxWithTheDefaultTitleAndLaunchesNothing) {
    g_ini[kNt] = {{"MessageText", "Insert disk 2"}, {"MessageTitle", ""}};
    EXPECT_EQ(Run(),
              "Operating system : Windows NT - Privileged. Checking for target command\n"
              "Command : \n"
              "Message Title : <>\n"
              "Message Text : <Insert disk 2>\n"
              "Package is not already installed\n"
              "Disk space check completed successfully\n");
    // The fake module path is C:\KITS\SETUP.EXE.
    EXPECT_EQ(g_events, (std::vector<std::string>{"box title=Orvanex - SETUP.EXE text=Insert disk 2"}));
    EXPECT_FALSE(WasRead("/Visible"));
}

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
                  const char* outcome; } cases[] = {
        {"installed", "/nonexistent/a.exe," + present, "", "Package is already installed. Nothing to do\n"},
        {"too little space", "/nonexistent/a.exe", "\\DRIVE_C:;5,\\DRIVE_D:;20",
         "Insufficient disk space to proceed with installation\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        ThePlatform().getDiskFreeBytes = FakeDiskFree;
        g_ini[kNt] = {{"Command", "APP.EXE"}, {"MessageText", "Hello"}, {"Visible", "No"},
                      {"CheckPath", c.checkPath}, {"FreeSpace", c.freeSpace}};
        std::string log = Run();
        const std::string tail = log.substr(log.find("Message Text : <Hello>\n") + 23);
        if (c.freeSpace.empty()) {
            EXPECT_EQ(tail, "Check path [0] failed test : /nonexistent/a.exe (-1)\n"
                            "Check path [1] found : " + present + " (-1). Package already installed\n" +
                            c.outcome) << c.name;
        } else {
            EXPECT_EQ(tail, "Check path [0] failed test : /nonexistent/a.exe (-1)\n"
                            "Package is not already installed\n"
                            "Disk space check [0] OK : C:, 5MB\n"
                            "Disk space check [1] failed : D:, 20MB\n" +
                            std::string(c.outcome)) << c.name;
        }
        EXPECT_TRUE(g_events.empty()) << c.name;  // no box, no folder change, no launch
        EXPECT_FALSE(WasRead("/Visible")) << c.name;
    }
    std::remove(present.c_str());
}

TEST_F(ScriptTest, PathChecksExpandTheFoldersTheScriptIsGiven) {
    // Native folders stand in for the kit's: the long one exists, the short one does not.
    const std::string present = UniqueTempPath("launchscript_folder");
    { std::ofstream(present) << "x"; }
    const std::string folder = present.substr(0, present.rfind('/') + 1);
    const std::string name = present.substr(folder.size());
    folders_.kit = {"/nonexistent/", folder};
    programFiles_ = GivenProgramFilesFolder(folder);
    g_ini[kNt] = {{"Command", "APP.EXE"},
                  {"CheckPath", "$INSDIR$/" + name + ",$PROGFILES$" + name + ",$INSDIRLONG$/" + name}};
    std::string log = Run();
    EXPECT_NE(log.find("Check path [0] failed test : $INSDIR$/" + name + " (-1)\n"
                       "Check path [1] found : $PROGFILES$" + name +
                       " (-1). Package already installed\n"),
              std::string::npos)
        << log;
    std::remove(present.c_str());
}

TEST_F(ScriptTest, TheBoxComesBeforeTheLaunchAndIsShownUnexpanded) {
    g_ini[kNt] = {{"Command", "APP.EXE"}, {"MessageTitle", "My %TITLE%"},
                  {"MessageText", "Close %ALL% programs"}, {"Visible", "No"}};
    std::string log = Run();
    EXPECT_NE(log.find("Message Title : <My %TITLE%>\nMessage Text : <Close %ALL% programs>\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(g_events, (std::vector<std::string>{"box title=My %TITLE% text=Close %ALL% programs",
                                                  "cd C:\\KITS\\", "launch APP.EXE show=0"}));
}

// INI values quoted in the log never break its lines (a profile reader may hand back a CR).
TEST_F(ScriptTest, QuotedIniValuesStayOnTheirLines) {
    g_ini[kNt] = {{"Command", "APP.EXE\r/q"}, {"MessageTitle", "T\rU"}, {"MessageText", "A\nB"},
                  {"CheckPath", "C:\\NO\rSUCH"}};
    std::string log = Run();
    EXPECT_NE(log.find("Command : APP.EXE<CR>/q\nMessage Title : <T<CR>U>\n"
                       "Message Text : <A<LF>B>\nCheck path [0] failed test : C:\\NO<CR>SUCH (-1)\n"),
              std::string::npos)
        << log;
}

TEST_F(ScriptTest, ABoxThatCannotBeShownStopsTheRunBeforeTheLaunch) {
    // With or without a command: the box may tell the user what to do first, so nothing is
    // launched and the log says why.
    for (const char* command : {"APP.EXE", ""}) {
        SetUp();
        g_boxShown = 0;
        g_ini[kNt] = {{"Command", command}, {"MessageTitle", "Kit"}, {"MessageText", "Read me"}};
        std::string log = Run();
        const std::string tail = log.substr(log.find("Message Text : <Read me>\n") + 25);
        EXPECT_EQ(tail, "Package is not already installed\n"
                        "Disk space check completed successfully\n"
                        "Message box could not be shown. Nothing launched\n")
            << command;
        EXPECT_EQ(g_events, (std::vector<std::string>{"box title=Kit text=Read me"})) << command;
        EXPECT_FALSE(WasRead("/Visible")) << command;
    }
}

}  // namespace
