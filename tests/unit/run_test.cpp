// A whole run on the native build: the names taken from the executable's path, the debug
// decision, the banner with its version text read before the clock, and the outline of the log
// from the banner to "Main exit", with recording steps in the place of the agent window and the
// launch script.
#include "launch/run.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fake_module_path.h"
#include "identity/packageinfo.h"
#include "identity/translator.h"
#include "launch/banner.h"
#include "launch/runlog.h"
#include "launch/sharedstate.h"
#include "lookupfixture.h"

namespace {

std::map<std::string, std::string> g_control;  // key -> value of section Control
std::vector<std::string> g_keysRead;            // "section/key" of every read

unsigned FakeProfile(const char* section, const char* key, const char* def, char* buffer,
                     unsigned size, const char*) {
    g_keysRead.push_back(std::string(section) + "/" + key);
    auto found = g_control.find(key);
    std::string value = std::string(section) == "Control" && found != g_control.end()
                            ? found->second : def;
    std::snprintf(buffer, size, "%s", value.c_str());
    return unsigned(value.size() < size ? value.size() : size - 1);
}

std::tm g_now;
std::tm FixedNow() { return g_now; }

void UseFixedClockAndIni() {
    g_control.clear();
    g_keysRead.clear();
    g_now = std::tm{};
    g_now.tm_year = 107;  // 21 Aug 2007, 14:05:09
    g_now.tm_mon = 7;
    g_now.tm_mday = 21;
    g_now.tm_hour = 14;
    g_now.tm_min = 5;
    g_now.tm_sec = 9;
    ThePlatform().localNow = FixedNow;
    ThePlatform().getProfileString = FakeProfile;
}

class DecideRunStartTest : public ::testing::Test {
protected:
    void SetUp() override { UseFixedClockAndIni(); }
    void TearDown() override { ResetPlatform(); }
};

TEST_F(DecideRunStartTest, NamesComeFromTheExecutablesPathInShortForm) {
    struct Case { const char* module, *folder, *ini; } cases[] = {
        {"C:\\KITS\\SETUP.EXE", "C:\\KITS\\", "C:\\KITS\\SETUP.INI"},
        {"C:\\KITS\\SETUP.V2.EXE", "C:\\KITS\\", "C:\\KITS\\SETUP.V2.INI"},
        {"C:\\Program Files\\Kit\\Setup Kit.exe", "C:\\PROGRA~1\\Kit\\",
         "C:\\PROGRA~1\\Kit\\Setup Kit.INI"},  // the base name keeps its long form
        {"C:\\KITS\\INSTALL", "C:\\KITS\\", "C:\\KITS\\INSTALL.INI"},
    };
    for (const Case& c : cases) {
        fakemodule::Install(c.module);
        const RunStart start = DecideRunStart("/D");
        EXPECT_EQ(start.moduleFolder, c.folder) << c.module;
        EXPECT_EQ(start.iniPath, c.ini) << c.module;
        EXPECT_EQ(start.logName, start.iniPath.substr(0, start.iniPath.size() - 4) + ".TXT")
            << c.module;
    }
}

TEST_F(DecideRunStartTest, TheSwitchOrEnableDebugTurnsDebuggingOn) {
    fakemodule::Install("C:\\KITS\\SETUP.EXE");
    struct Case { const char* commandLine; const char* enableDebug; int debug; } cases[] = {
        {"/D", nullptr, 1},    {"/d", "No", 1},   {"a /Debug b", "0", 1}, {"", "yes", 1},
        {"-D", "On", 1},       {"", nullptr, 0},  {"", "", 0},            {"-D x/D", "No", 0},
        {"/X/D", "false", 0},
    };
    for (const Case& c : cases) {
        g_control.clear();
        g_keysRead.clear();
        if (c.enableDebug) g_control["EnableDebug"] = c.enableDebug;
        const RunStart start = DecideRunStart(c.commandLine);
        EXPECT_EQ(start.debug, c.debug)
            << c.commandLine << " " << (c.enableDebug ? c.enableDebug : "(none)");
        EXPECT_EQ(start.logName, c.debug ? "C:\\KITS\\SETUP.TXT" : "NUL:") << c.commandLine;
        // EnableDebug is read on every run, also when the switch has decided already.
        EXPECT_EQ(g_keysRead, std::vector<std::string>{"Control/EnableDebug"}) << c.commandLine;
    }
}

// A German kit: the version text comes from its lookup file, and the clock is read only once
// the text is there (the file may take a while to read; the run date is the banner's end).
Translator* g_bannerTranslator = nullptr;
std::vector<int> g_loadedAtClockRead;
std::tm ClockThatNotesTheLookupTable() {
    g_loadedAtClockRead.push_back(g_bannerTranslator->Table(kUtilityComponent)->Loaded());
    return FixedNow();
}

using RunBannerTest = lookuptest::KitFolder;

TEST_F(RunBannerTest, TheVersionTextIsReadBeforeTheClock) {
    UseFixedClockAndIni();
    Write("RuzIreDE.LKP", "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (deutsch)\"\r\n");
    Translator german(WindowsPath(""), kDetectLanguage, lookuptest::NoLeadByte);
    ASSERT_EQ(german.LookupFilePath(kUtilityComponent, german.LanguageIndex()),
              WindowsPath("RuzIreDE.LKP"));
    g_bannerTranslator = &german;
    g_loadedAtClockRead.clear();
    ThePlatform().localNow = ClockThatNotesTheLookupTable;

    EXPECT_EQ(BuildRunBanner(german), BuildBanner("5.00 FT2 (deutsch)", FixedNow(),
                                                  PackageInfo::CopyrightNotice()));
    EXPECT_EQ(g_loadedAtClockRead, std::vector<int>{1});
}

// Recording steps in the place of the agent window and the launch script. Like the real agent
// thread, the agent's steps write only through the shared log pointer.
const char kScriptLine[] =
    "Operating system : Windows NT - Privileged. Checking for target command\n";
int g_agentStarts = 1;  // what the agent's start answers
std::vector<std::string> g_steps;
RunStart g_scriptStart;

void AgentWrites(const char* text) {
    if (RunLog* log = g_shared.log.load()) *log << text;
}
int RecordStartAgent() {
    g_steps.push_back("start agent");
    if (g_agentStarts) AgentWrites("Starting main window message loop...\n");
    return g_agentStarts;
}
void RecordScript(const RunStart& start, RunLog& log) {
    g_steps.push_back("script");
    g_scriptStart = start;
    log << kScriptLine;
}
void RecordCloseAgent() {
    g_steps.push_back("close agent");
    if (g_agentStarts) AgentWrites("WM_CLOSE message received\n");
}
void RecordAwaitAgent() {
    g_steps.push_back("await agent");
    if (g_agentStarts) AgentWrites("Unregistering class\nCreateMyWindow returning\n");
}
const RunSteps kRecorded = {RecordStartAgent, RecordScript, RecordCloseAgent, RecordAwaitAgent};

const char kBanner[] =
    "\n**********************\nWin32 Launch Utility\n"
    "Version : Aug 21 2007 (5.00 FT2). Run date : 21-Aug-07 14:05:09\n"
    "Copyright (c) 2007 Orvanex Software. All rights reserved.\n"
    "\n";

class RunOutlineTest : public lookuptest::KitFolder {
protected:
    void SetUp() override {
        KitFolder::SetUp();
        UseFixedClockAndIni();
        g_agentStarts = 1;
        g_steps.clear();
        g_scriptStart = RunStart();
        written_.push_back("SETUP.TXT");  // removed at the end whatever the run left there
    }
    void TearDown() override {
        g_shared.log = nullptr;
        KitFolder::TearDown();
    }

    int Run(const std::string& commandLine) {
        const int result = RunUtility(commandLine, kRecorded);
        EXPECT_EQ(g_shared.log.load(), nullptr) << "the shared log outlives the run";
        EXPECT_EQ(g_steps, (std::vector<std::string>{"start agent", "script", "close agent",
                                                     "await agent"}));
        g_steps.clear();
        return result;
    }
    std::string Log() const {
        std::ifstream in(folder_ + "/SETUP.TXT", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool LogExists() const {
        struct stat status;
        return stat((folder_ + "/SETUP.TXT").c_str(), &status) == 0;
    }
};

// The log of one run with an agent window, as the recording steps write it.
std::string Outline(const std::string& commandLine) {
    return std::string(kBanner) + "Command line : " + commandLine + "\n" +
           "Starting main window message loop...\n" + kScriptLine +
           "WM_CLOSE message received\n"
           "Main exit\n"
           "\n"
           "Unregistering class\nCreateMyWindow returning\n";
}

TEST_F(RunOutlineTest, ADebugRunLeavesTheWholeOutline) {
    EXPECT_EQ(Run("/D  extra "), 0);
    EXPECT_EQ(Log(), Outline("/D  extra "));  // the command line as received, blanks and all
    EXPECT_EQ(g_scriptStart.iniPath, WindowsPath("SETUP.INI"));
    EXPECT_EQ(g_scriptStart.moduleFolder, folder_ + "\\");
    EXPECT_EQ(g_scriptStart.debug, 1);
}

TEST_F(RunOutlineTest, WithoutAnAgentTheRunSaysSoAndGoesOn) {
    g_agentStarts = 0;
    EXPECT_EQ(Run("/d"), 0);
    EXPECT_EQ(Log(), std::string(kBanner) +
                         "Command line : /d\n"
                         "Error creating Agent window. Unable to start Agent!\n" +
                         kScriptLine +
                         "Main exit\n"
                         "\n");
}

TEST_F(RunOutlineTest, EnableDebugAloneWritesTheLogAndEachRunAppendsItsOwn) {
    g_control["EnableDebug"] = "Yes";
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(Run("second"), 0);
    EXPECT_EQ(Log(), Outline("") + Outline("second"));
}

TEST_F(RunOutlineTest, WithDebuggingOffNoLogFileIsWritten) {
    g_control["EnableDebug"] = "No";
    EXPECT_EQ(Run("-D"), 0);
    EXPECT_FALSE(LogExists());
    EXPECT_EQ(g_scriptStart.logName, "NUL:");
    EXPECT_EQ(g_scriptStart.debug, 0);
}

TEST_F(RunOutlineTest, ALogThatCannotBeOpenedLeavesTheRunAsItIs) {
    ASSERT_EQ(mkdir((folder_ + "/SETUP.TXT").c_str(), 0700), 0);  // a folder in the log's place
    EXPECT_EQ(Run("/D"), 0);
    EXPECT_EQ(g_scriptStart.debug, 1);
    struct stat status;
    ASSERT_EQ(stat((folder_ + "/SETUP.TXT").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

}  // namespace
