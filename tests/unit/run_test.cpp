// A whole run on the native build: the names taken from the executable's path, the debug
// decision, the banner with its version text read before the clock, and the outline of the log
// from the banner to "Main exit", with recording steps in the place of the agent window and the
// launch script.
#include "launch/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fake_module_path.h"
#include "host/text.h"
#include "identity/kitfolderfiles.h"
#include "identity/packageinfo.h"
#include "identity/translator.h"
#include "launch/banner.h"
#include "launch/kitformat.h"
#include "launch/kitseal.h"
#include "launch/runlog.h"
#include "launch/runresult.h"
#include "launch/sharedstate.h"
#include "runloglines.h"
#include "lookupfixture.h"
#include "samelist.h"
#include "sealfixture.h"

namespace {

std::map<std::string, std::string> g_control;  // key -> value of section Control
std::vector<std::string> g_keysRead;            // "section/key" of every read
std::function<void()> g_beforeProfileRead;      // run before each read, when set

unsigned FakeProfile(const char* section, const char* key, const char* def, char* buffer,
                     unsigned size, const char*) {
    if (g_beforeProfileRead) g_beforeProfileRead();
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
    g_beforeProfileRead = nullptr;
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

// "Control/<key>" of every key of section Control, in the kit format's order.
std::vector<std::string> ControlKeysRead() {
    std::vector<std::string> keys;
    for (const KitKey& key : kKitKeys)
        if (key.section == KeySection::Control) keys.push_back(std::string(kControlSection) + "/" + key.name);
    return keys;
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
        EXPECT_EQ(start.logName, c.debug ? "C:\\KITS\\SETUP.TXT" : "") << c.commandLine;
        // The Control keys are read on every run, also when the switch has decided already.
        EXPECT_SAME_LIST(ControlKeysRead(), g_keysRead) << c.commandLine;
    }
}

// Log writes the log without showing the launched program; /Q keeps the program as Visible
// says even with /D or EnableDebug; Elevate turns the restart off only when false.
TEST_F(DecideRunStartTest, LogQuietAndElevateDecideApart) {
    fakemodule::Install("C:\\KITS\\SETUP.EXE");
    struct Case {
        const char* commandLine;
        std::map<std::string, std::string> control;
        int debug, forceVisible, quiet, restarted, elevate;
    } cases[] = {
        {"", {{"Log", "Yes"}}, 1, 0, 0, 0, 1},
        {"", {{"Log", "No"}}, 0, 0, 0, 0, 1},
        {"/D", {}, 1, 1, 0, 0, 1},
        {"/D /q", {}, 1, 0, 1, 0, 1},
        {"/QUIET", {{"EnableDebug", "1"}}, 1, 0, 1, 0, 1},
        {"/Q", {{"Log", "on"}}, 1, 0, 1, 0, 1},
        {"/q", {}, 0, 0, 1, 0, 1},
        {"", {{"Elevate", "No"}}, 0, 0, 0, 0, 0},
        {"", {{"Elevate", ""}}, 0, 0, 0, 0, 1},
        {"/d /elevated", {}, 1, 1, 0, 1, 1},
        {"/ELEVATEDX", {}, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        g_control = c.control;
        const RunStart start = DecideRunStart(c.commandLine);
        EXPECT_EQ(start.debug, c.debug) << c.commandLine;
        EXPECT_EQ(start.forceVisible, c.forceVisible) << c.commandLine;
        EXPECT_EQ(start.quiet, c.quiet) << c.commandLine;
        EXPECT_EQ(start.restarted, c.restarted) << c.commandLine;
        EXPECT_EQ(start.elevate, c.elevate) << c.commandLine;
        EXPECT_EQ(start.commandLine, c.commandLine);
    }
}

// A kit on a volume without short names, in a folder whose name the code page cannot hold.
TEST_F(DecideRunStartTest, AKitWithoutAnAnsiNameHasNoLogBesideIt) {
    fakemodule::InstallWide("C:\\Kits\\Omega\\SETUP.EXE", u"C:\\Kits\\\u03a9mega\\SETUP.EXE");
    RunStart start = DecideRunStart("/D");
    EXPECT_EQ(start.kitNamed, 0);
    EXPECT_EQ(start.iniPath, "C:\\Kits\\?mega\\SETUP.INI");  // names no file, and no look-alike
    EXPECT_EQ(start.logName, "");
    EXPECT_EQ(DecideRunStart("").logName, "");
}

// Where the log goes, for every kind of kit; the kit folder in the first line is written as
// $INSDIRLONG$ gives it.
TEST(DecideRunLogPlace, BesideTheKitInTheTemporaryFolderOrNowhere) {
    RunStart kit;
    kit.moduleFolder = "E:\\KIT\\";
    kit.longFolder = "E:\\Kit Folder\\";
    kit.baseName = "SETUP";
    kit.debug = 1;
    RunStart root = kit;
    root.moduleFolder = root.longFolder = "E:\\";
    RunStart unnamed = kit;
    unnamed.kitNamed = 0;
    RunStart quiet = kit;
    quiet.debug = 0;
    const std::string cannot = FilledLine("LOG_OF_KIT_IN_TEMP", {"E:\\Kit Folder"});
    const std::string noName = FilledLine("KIT_FOLDER_NO_ANSI_NAME");
    struct Case {
        const char* name;
        const RunStart& start;
        int writable;
        const char* temp;
        const char* path;
        std::string firstLine;
    } cases[] = {
        {"writable kit", kit, 1, "C:\\TEMP\\", "E:\\KIT\\SETUP.TXT", ""},
        {"read-only kit", kit, 0, "C:\\TEMP\\", "C:\\TEMP\\SETUP.TXT", cannot},
        {"a folder without its backslash", kit, 0, "C:\\TEMP", "C:\\TEMP\\SETUP.TXT", cannot},
        {"read-only root", root, 0, "C:\\TEMP\\", "C:\\TEMP\\SETUP.TXT",
         FilledLine("LOG_OF_KIT_IN_TEMP", {"E:"})},
        {"read-only kit, no temporary folder", kit, 0, "", "", ""},
        {"no ANSI name", unnamed, 1, "C:\\TEMP\\", "C:\\TEMP\\SETUP.TXT", noName},
        {"no ANSI name, no temporary folder", unnamed, 1, "", "", ""},
        {"debugging off", quiet, 0, "C:\\TEMP\\", "", ""},
    };
    for (const Case& c : cases) {
        const RunLogPlace place = DecideRunLogPlace(c.start, c.writable, c.temp);
        EXPECT_EQ(place.path, c.path) << c.name;
        EXPECT_EQ(place.firstLine, c.firstLine) << c.name;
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

    EXPECT_EQ(BuildRunBanner(german), BuildBanner("5.00 FT2 (deutsch)", FixedNow()));
    EXPECT_EQ(g_loadedAtClockRead, std::vector<int>{1});
}

// Recording steps in the place of the agent window and the launch script. Like the real agent
// thread, the agent's steps write only through the shared log pointer.
const std::string kScriptLine = Logged("OPERATING_SYSTEM", {"Windows NT - Privileged"});
int g_agentStarts = 1;  // what the agent's start answers
std::vector<std::string> g_steps;
RunStart g_scriptStart;

void AgentWrites(const std::string& text) {
    if (RunLog* log = g_shared.log.load()) *log << text;
}
int RecordStartAgent() {
    g_steps.push_back("start agent");
    if (g_agentStarts) AgentWrites(Logged("AGENT_LOOP_STARTED"));
    return g_agentStarts;
}
unsigned long g_scriptResult = 0;  // what the script answers
// A box text, and what the translator the script is given makes of it.
const char kBoxText[] = "Please close all programs.";
std::string g_scriptBoxText;
unsigned long RecordScript(const RunStart& start, Translator& translator, RunLog& log) {
    g_steps.push_back("script");
    g_scriptStart = start;
    g_scriptBoxText = TranslatedText(translator, kBoxText, kUtilityComponent, kTranslateAsSelected);
    log << kScriptLine;
    return g_scriptResult;
}
void RecordCloseAgent() {
    g_steps.push_back("close agent");
    if (g_agentStarts) AgentWrites(Logged("WM_CLOSE"));
}
void RecordAwaitAgent() {
    g_steps.push_back("await agent");
    if (g_agentStarts) AgentWrites(Logged("UNREGISTERING_CLASS") + Logged("AGENT_THREAD_RETURNING"));
}
struct ShownBox {
    std::string text, title;
};
std::vector<ShownBox> g_boxes;
int g_boxShown = 1;  // what the message box step answers
int RecordMessage(const std::string& text, const std::string& title) {
    g_steps.push_back("message");
    g_boxes.push_back({text, title});
    return g_boxShown;
}
const RunSteps kRecorded = {RecordStartAgent, RecordScript, RecordCloseAgent, RecordAwaitAgent,
                            RecordMessage};

const std::string kBanner = "\n" + Logged("BANNER_RULE") + Logged("BANNER_TITLE") +
                            Logged("BANNER_VERSION", {"5.00 FT2", "21-Aug-07 14:05:09"}) +
                            Logged("BANNER_COPYRIGHT") + "\n";

// The user's temporary folder, as GetTempPathA gives it.
std::string g_temporaryFolder;
unsigned TemporaryFolderOfTest(char* buffer, unsigned size) {
    std::snprintf(buffer, size, "%s", g_temporaryFolder.c_str());
    return unsigned(g_temporaryFolder.size());
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RunOutlineTest : public lookuptest::KitFolder {
protected:
    void SetUp() override {
        KitFolder::SetUp();
        UseFixedClockAndIni();
        g_agentStarts = 1;
        g_steps.clear();
        g_boxes.clear();
        g_boxShown = 1;
        g_scriptStart = RunStart();
        written_.push_back("SETUP.TXT");  // removed at the end whatever the run left there
    }
    void TearDown() override {
        g_shared.log = nullptr;
        if (!temp_.empty()) {
            std::remove((temp_ + "/SETUP.TXT").c_str());
            rmdir(temp_.c_str());
        }
        KitFolder::TearDown();
    }

    // Gives the run a temporary folder of its own.
    void UseTemporaryFolder() {
        char pattern[] = "/tmp/runtemp-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        temp_ = pattern;
        g_temporaryFolder = temp_ + "\\";
        ThePlatform().getTempPath = TemporaryFolderOfTest;
    }
    std::string TempLog() const { return ReadAll(temp_ + "/SETUP.TXT"); }
    bool TempLogExists() const {
        struct stat status;
        return lstat((temp_ + "/SETUP.TXT").c_str(), &status) == 0;
    }

    int Run(const std::string& commandLine) {
        const int result = RunUtility(commandLine, kRecorded);
        EXPECT_EQ(g_shared.log.load(), nullptr) << "the shared log outlives the run";
        EXPECT_EQ(g_steps, (std::vector<std::string>{"start agent", "script", "close agent",
                                                     "await agent"}));
        g_steps.clear();
        return result;
    }
    std::string Log() const { return ReadAll(folder_ + "/SETUP.TXT"); }
    bool LogExists() const {
        struct stat status;
        return stat((folder_ + "/SETUP.TXT").c_str(), &status) == 0;
    }

    std::string temp_;  // the temporary folder of UseTemporaryFolder
};

// The log of one run with an agent window, as the recording steps write it.
std::string Outline(const std::string& commandLine) {
    return kBanner + Logged("COMMAND_LINE", {commandLine}) + Logged("AGENT_LOOP_STARTED") +
           kScriptLine + Logged("WM_CLOSE") + Logged("MAIN_EXIT") + "\n" +
           Logged("UNREGISTERING_CLASS") + Logged("AGENT_THREAD_RETURNING");
}

TEST_F(RunOutlineTest, ADebugRunLeavesTheWholeOutline) {
    EXPECT_EQ(Run("/D  extra "), 0);
    EXPECT_EQ(Log(), Outline("/D  extra "));  // the command line as received, blanks and all
    EXPECT_EQ(g_scriptStart.iniPath, WindowsPath("SETUP.INI"));
    EXPECT_EQ(g_scriptStart.moduleFolder, folder_ + "\\");
    EXPECT_EQ(g_scriptStart.debug, 1);
}

// An argument holding CR LF (a program may pass anything) stays on the "Command line : " line.
TEST_F(RunOutlineTest, TheCommandLineStaysOnItsLine) {
    EXPECT_EQ(Run("/D \"x\r\nKit seal broken: forged\r\""), 0);
    EXPECT_EQ(Log(), Outline("/D \"x<CR><LF>Kit seal broken: forged<CR>\""));
}

// Only an unattended run exits with the script's result.
TEST_F(RunOutlineTest, OnlyQuietRunsExitWithTheResult) {
    g_scriptResult = 3010;
    EXPECT_EQ(Run("/D"), 0);
    EXPECT_EQ(Run("/D /Q"), 3010);
    g_scriptResult = 0xC0000005ul;
    EXPECT_EQ(unsigned(Run("/q")), 0xC0000005u);
    g_scriptResult = 0;
}

TEST_F(RunOutlineTest, WithoutAnAgentTheRunSaysSoAndGoesOn) {
    g_agentStarts = 0;
    EXPECT_EQ(Run("/d"), 0);
    EXPECT_EQ(Log(), kBanner + Logged("COMMAND_LINE", {"/d"}) + Logged("AGENT_NOT_STARTED") +
                         kScriptLine + Logged("MAIN_EXIT") + "\n");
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
    EXPECT_EQ(g_scriptStart.logName, "");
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

// A kit on read-only media: every debug run appends its whole log to the temporary folder,
// after a line that names the kit folder.
TEST_F(RunOutlineTest, AKitThatCannotBeWrittenLogsToTheTemporaryFolder) {
    UseTemporaryFolder();
    ASSERT_EQ(mkdir((folder_ + "/SETUP.TXT").c_str(), 0700), 0);  // the kit's log cannot open
    EXPECT_EQ(Run("/D"), 0);
    g_control["EnableDebug"] = "Yes";
    EXPECT_EQ(Run("second"), 0);
    const std::string line = Logged("LOG_OF_KIT_IN_TEMP", {folder_});
    EXPECT_EQ(TempLog(), line + Outline("/D") + line + Outline("second"));
}

TEST_F(RunOutlineTest, AWritableKitLeavesTheTemporaryFolderAlone) {
    UseTemporaryFolder();
    EXPECT_EQ(Run("/D"), 0);
    EXPECT_EQ(Log(), Outline("/D"));
    EXPECT_FALSE(TempLogExists());
}

// A link or a second name planted under the log's name, beside the kit or in the shared
// temporary folder: the run writes no log at all, neither into the file the link names nor
// anywhere else, creates nothing, and goes on.
TEST_F(RunOutlineTest, ALinkUnderTheLogsNameIsNeverWrittenThrough) {
    UseTemporaryFolder();
    const std::string target = folder_ + "/target.txt";
    struct Case {
        const char* name;
        bool inTemporaryFolder;
        bool targetExists;
        int (*plant)(const char* target, const char* path);
    } cases[] = {
        {"symbolic link beside the kit", false, true, symlink},
        {"dangling link beside the kit", false, false, symlink},
        {"hard link beside the kit", false, true, link},
        {"symbolic link in the temporary folder", true, true, symlink},
        {"dangling link in the temporary folder", true, false, symlink},
        {"hard link in the temporary folder", true, true, link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& log : {folder_ + "/SETUP.TXT", temp_ + "/SETUP.TXT"}) {
            std::remove(log.c_str());
            rmdir(log.c_str());
        }
        std::remove(target.c_str());
        if (c.targetExists) Write("target.txt", "precious");
        // In the temporary folder's case the kit's own log cannot be opened (a folder there).
        const std::string planted = c.inTemporaryFolder ? temp_ + "/SETUP.TXT" : folder_ + "/SETUP.TXT";
        if (c.inTemporaryFolder) {
            ASSERT_EQ(mkdir((folder_ + "/SETUP.TXT").c_str(), 0700), 0);
        }
        ASSERT_EQ(c.plant(target.c_str(), planted.c_str()), 0);
        EXPECT_EQ(Run("/D"), 0);
        EXPECT_EQ(access(target.c_str(), F_OK) == 0, c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(ReadAll(target), "precious");
        }
        if (!c.inTemporaryFolder) {
            EXPECT_FALSE(TempLogExists());  // nor in the temporary folder instead
        }
    }
    rmdir((folder_ + "/SETUP.TXT").c_str());
    std::remove((temp_ + "/SETUP.TXT").c_str());
}

// A folder the code page cannot name, on a volume without short names: the run goes on with
// names that hold no file, and its log says why it is in the temporary folder.
TEST_F(RunOutlineTest, AKitWithoutAnAnsiNameLogsToTheTemporaryFolderSayingSo) {
    UseTemporaryFolder();
    const std::u16string folder(folder_.begin(), folder_.end());  // ASCII
    fakemodule::InstallWide("", folder + u"\\\u041d\u0430\u0431\u043e\u0440\\SETUP.EXE");
    EXPECT_EQ(Run("-D"), 0);
    EXPECT_FALSE(TempLogExists());  // without debugging, no log anywhere
    EXPECT_EQ(Run("/D"), 0);
    EXPECT_EQ(TempLog(), Logged("KIT_FOLDER_NO_ANSI_NAME") + Outline("/D"));
    EXPECT_EQ(g_scriptStart.kitNamed, 0);
    EXPECT_EQ(g_scriptStart.moduleFolder, folder_ + "\\?????\\");
}

// A sealed kit: its INI (read by the seal check from the file; the run's INI reads come from
// the fake profile) and a German lookup file that translates the banner's version text.
class SealedRunTest : public RunOutlineTest {
protected:
    void SetUp() override {
        RunOutlineTest::SetUp();
        Write("SETUP.INI", "[Windows NT - Privileged]\r\nCommand=tool.exe\r\n");
        Write("RuzIreDE.LKP", "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (deutsch)\"\r\n"
                              "0 0 \"Please close all programs.\" \"Bitte alles schliessen.\"\r\n");
        seal_ = sealtest::SealOfFolder(folder_, "SETUP", {"SETUP.INI", "RuzIreDE.LKP"});
    }

    // A run whose seal the kit no longer matches: only the box is shown.
    int RunBroken(const std::string& commandLine, const std::vector<unsigned char>& block) {
        const int result = RunUtility(commandLine, kRecorded, block.data());
        EXPECT_EQ(g_shared.log.load(), nullptr) << "the shared log outlives the run";
        // At most the box: no agent window, no script (an unattended run shows no box).
        EXPECT_LE(g_steps.size(), 1u);
        for (const std::string& step : g_steps) EXPECT_EQ(step, "message");
        g_steps.clear();
        return result;
    }

    std::vector<unsigned char> seal_;
};

std::string GermanOutline(const std::string& commandLine) {
    std::string outline = Outline(commandLine);
    const std::string english = "(5.00 FT2)";
    outline.replace(outline.find(english), english.size(), "(5.00 FT2 (deutsch))");
    return outline;
}

std::string BrokenOutline(const std::string& commandLine, const std::string& fault) {
    return kBanner + Logged("COMMAND_LINE", {commandLine}) + Logged("KIT_SEAL_BROKEN", {fault}) +
           Logged("MAIN_EXIT") + "\n";
}

TEST_F(SealedRunTest, AKitThatMatchesItsSealRunsAsAnUnsealedOne) {
    const std::vector<unsigned char> empty = sealtest::EmptySeal(), sealed = seal_;
    for (const std::vector<unsigned char>* block : {&empty, &sealed}) {
        std::remove((folder_ + "/SETUP.TXT").c_str());
        g_keysRead.clear();
        EXPECT_EQ(RunUtility("/D", kRecorded, block->data()), 0);
        EXPECT_EQ(g_steps, (std::vector<std::string>{"start agent", "script", "close agent",
                                                     "await agent"}));
        g_steps.clear();
        EXPECT_EQ(Log(), GermanOutline("/D"));
        EXPECT_SAME_LIST(ControlKeysRead(), g_keysRead);
        EXPECT_EQ(g_scriptStart.sealFault, "");
        EXPECT_TRUE(g_boxes.empty());
    }
}

// The files a sealed kit's start holds: the INI and the lookup files it hashed, kept in the
// caller's KitFolderFiles, and nothing for an unsealed kit or a broken seal.
TEST_F(SealedRunTest, OnlyASealedStartThatMatchesHoldsItsFiles) {
    const std::string ini = WindowsPath("SETUP.INI"), lookup = WindowsPath("RuzIreDE.LKP");
    {
        KitFolderFiles held;
        const RunStart start = DecideRunStart("/D", seal_.data(), &held);
        EXPECT_EQ(start.sealedFiles, &held);
        EXPECT_TRUE(held.Holds(ini) && held.Holds(lookup));
        EXPECT_FALSE(held.Holds(WindowsPath("RuzIreFR.LKP")));
    }
    {
        KitFolderFiles held;
        const RunStart start = DecideRunStart("/D", sealtest::EmptySeal().data(), &held);
        EXPECT_EQ(start.sealedFiles, nullptr);
        EXPECT_FALSE(held.Holds(ini) || held.Holds(lookup));
    }
    {
        const RunStart start = DecideRunStart("/D", seal_.data());  // no files kept
        EXPECT_EQ(start.sealFault, "");
        EXPECT_EQ(start.sealedFiles, nullptr);
    }
    Write("SETUP.INI", "changed");
    KitFolderFiles held;
    const RunStart start = DecideRunStart("/D", seal_.data(), &held);
    EXPECT_EQ(start.sealFault, "SETUP.INI changed size");
    EXPECT_EQ(start.sealedFiles, nullptr);
}

// Right after the seal check (at the first INI read), the lookup file is renamed away, a forged
// one takes its name and a French one is added: nothing on POSIX refuses it, so this shows
// what the run reads - the bytes it hashed, through the handle it hashed them through, and
// no lookup file it did not check (the French one would end the forced German language).
TEST_F(SealedRunTest, TheRunReadsTheLookupFilesItCheckedWhateverTheFolderHoldsLater) {
    bool swapped = false;
    g_beforeProfileRead = [&] {
        if (swapped) return;
        swapped = true;
        ASSERT_EQ(std::rename((folder_ + "/RuzIreDE.LKP").c_str(), (folder_ + "/OLD.LKP").c_str()), 0);
        written_.push_back("OLD.LKP");
        Write("RuzIreDE.LKP", "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (forged)\"\r\n"
                              "0 0 \"Please close all programs.\" \"Forged.\"\r\n");
        Write("RuzIreFR.LKP", "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (francais)\"\r\n");
    };
    EXPECT_EQ(RunUtility("/D", kRecorded, seal_.data()), 0);
    EXPECT_TRUE(swapped);
    g_steps.clear();
    EXPECT_EQ(Log(), GermanOutline("/D"));
    // The script's box is translated by the same translator, from the same bytes.
    EXPECT_EQ(g_scriptBoxText, "Bitte alles schliessen.");

    // The same kit unsealed reads what the folder holds by then.
    std::remove((folder_ + "/SETUP.TXT").c_str());
    std::remove((folder_ + "/RuzIreFR.LKP").c_str());
    g_beforeProfileRead = nullptr;
    EXPECT_EQ(RunUtility("/D", kRecorded, sealtest::EmptySeal().data()), 0);
    g_steps.clear();
    EXPECT_NE(Log().find("(5.00 FT2 (forged))"), std::string::npos) << Log();
    EXPECT_EQ(g_scriptBoxText, "Forged.");
}

// A broken seal: the log line, the box under the default title, nothing else - no INI read,
// no lookup file read (the banner stays English), no agent window, no script.
TEST_F(SealedRunTest, ABrokenSealStopsTheRunBeforeItReadsTheKit) {
    struct Case {
        const char* name;
        const char* removed;  // a file taken out of the kit, or null
        const char* written;  // a file written into it, or null
        const char* bytes;
        const char* fault;
    } cases[] = {
        {"one byte of the INI changed", nullptr, "SETUP.INI",
         "[Windows NT - Privileged]\r\nCommand=tool.exf\r\n", "SETUP.INI changed content"},
        {"lookup file deleted", "RuzIreDE.LKP", nullptr, nullptr, "RuzIreDE.LKP missing"},
        {"lookup file added", nullptr, "RuzIreFR.LKP", "", "RuzIreFR.LKP not named by the seal"},
    };
    for (const Case& c : cases) {
        TearDown();  // a fresh published kit for each case
        SetUp();
        if (c.removed) std::remove((folder_ + "/" + c.removed).c_str());
        if (c.written) Write(c.written, c.bytes);
        g_control["EnableDebug"] = "No";
        EXPECT_EQ(RunBroken("/D", seal_), 0) << c.name;
        EXPECT_EQ(Log(), BrokenOutline("/D", c.fault)) << c.name;
        EXPECT_TRUE(g_keysRead.empty()) << c.name;
        ASSERT_EQ(g_boxes.size(), 1u) << c.name;
        EXPECT_EQ(g_boxes[0].text, kKitSealBrokenMessage);
        EXPECT_EQ(g_boxes[0].title, "Orvanex - SETUP.EXE");
    }
}

// EnableDebug of a kit that is no longer the published one cannot be trusted: only /D logs.
TEST_F(SealedRunTest, WithABrokenSealOnlyTheSwitchTurnsDebuggingOn) {
    Write("SETUP.INI", "[Control]\r\nEnableDebug=Yes\r\n");
    g_control["EnableDebug"] = "Yes";
    EXPECT_EQ(RunBroken("", seal_), 0);
    EXPECT_FALSE(LogExists());
    EXPECT_TRUE(g_keysRead.empty());
    EXPECT_EQ(g_boxes.size(), 1u);

    const RunStart start = DecideRunStart("/d", seal_.data());
    EXPECT_EQ(start.debug, 1);
    EXPECT_EQ(start.logName, WindowsPath("SETUP.TXT"));
    EXPECT_EQ(start.sealFault, "SETUP.INI changed size");
    EXPECT_TRUE(g_keysRead.empty());
}

// An unattended run shows no box for a broken seal, logs it and exits with its code.
TEST_F(SealedRunTest, QuietLogsTheBoxAndEndsWithTheSealsCode) {
    std::remove((folder_ + "/SETUP.INI").c_str());
    EXPECT_EQ(RunBroken("/D /Q", seal_), int(kResultSealBroken));
    EXPECT_TRUE(g_boxes.empty());
    std::string expected = BrokenOutline("/D /Q", "SETUP.INI missing");
    // The box's text of several lines, on the box's one line.
    expected.insert(expected.find(Logged("MAIN_EXIT")),
                    Logged("BOX_NOT_SHOWN_QUIET",
                           {"Orvanex - SETUP.EXE", OneLine(kKitSealBrokenMessage)}));
    EXPECT_EQ(Log(), expected);
}

int NoVisibleStation() { return 0; }

TEST_F(SealedRunTest, WithoutAVisibleDesktopNoBoxIsShown) {
    std::remove((folder_ + "/SETUP.INI").c_str());
    ThePlatform().windowStationVisible = NoVisibleStation;
    EXPECT_EQ(RunBroken("/D", seal_), 0);
    EXPECT_TRUE(g_boxes.empty());
    std::string expected = BrokenOutline("/D", "SETUP.INI missing");
    expected.insert(expected.find(Logged("MAIN_EXIT")), Logged("BOX_NO_DESKTOP"));
    EXPECT_EQ(Log(), expected);
}

TEST_F(SealedRunTest, ABoxThatCannotBeShownIsLogged) {
    std::remove((folder_ + "/SETUP.INI").c_str());
    g_boxShown = 0;
    EXPECT_EQ(RunBroken("/D", seal_), 0);
    std::string expected = BrokenOutline("/D", "SETUP.INI missing");
    expected.insert(expected.find(Logged("MAIN_EXIT")), Logged("SEAL_BOX_NOT_SHOWN"));
    EXPECT_EQ(Log(), expected);
}

// A block the program cannot read stops the run as a mismatch does, whatever the kit holds.
TEST_F(SealedRunTest, ACorruptOrLaterBlockStopsTheRun) {
    std::vector<unsigned char> corrupt = seal_, later = seal_;
    corrupt[kSealBlockSize - 1] = 0x01;
    later[16] = 2;  // the version field
    EXPECT_EQ(RunBroken("/D", corrupt), 0);
    EXPECT_EQ(RunBroken("/D", later), 0);
    EXPECT_EQ(Log(), BrokenOutline("/D", "SETUP.EXE has a corrupt seal") +
                         BrokenOutline("/D", "SETUP.EXE has a seal of an unknown version"));
}

}  // namespace
