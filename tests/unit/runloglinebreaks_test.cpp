// Every line of the run log that quotes a text from outside SETUP.EXE (a Text value of the
// catalogue of lines) stays one line whatever that text holds. Each such line is written here
// by the code that writes it in a run, once with a plain value and once with one that holds CR
// and LF and a forged line: both must come out as the same number of lines, every one of them
// a line of the catalogue, with the breaks marked. A quoting line added to the catalogue fails
// here until it has a way to be written below.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fake_module_path.h"
#include "host/platform.h"
#include "host/text.h"
#include "identity/packageinfo.h"
#include "identity/sealblock.h"
#include "identity/translator.h"
#include "launch/banner.h"
#include "launch/checkloops.h"
#include "launch/distcheckpathwrapper.h"
#include "launch/launchscript.h"
#include "launch/messagebox.h"
#include "launch/run.h"
#include "launch/runlog.h"
#include "launch/runlogcatalogue.h"
#include "launch/runlogtext.h"
#include "launch/sharedstate.h"

namespace {

// A value that would forge a line of its own, and one that would not. A check list ends an
// entry at a LF, so an entry as written holds CRs alone.
const std::string kBreaking = "x\r\nPackage is already installed. Nothing to do\r\ny\rz\n";
const std::string kBreakingEntry = "x\rPackage is already installed. Nothing to do\ry";
const std::string kPlain = "plain";
const char kBreakVariable[] = "LOGLINE_TEST_BREAK";  // the environment's copy of the value

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of the test's own, for the log and the kit.
std::string g_folder;

std::string LogPath() { return g_folder + "/SETUP.TXT"; }

// Runs `write` on a log opened at LogPath() and answers what it wrote.
std::string Written(const std::function<void(RunLog&)>& write) {
    std::remove(LogPath().c_str());
    {
        RunLog log;
        EXPECT_TRUE(log.Open(LogPath().c_str()));
        write(log);
    }
    return ReadAll(LogPath());
}

// ----- the launch script, on an INI held in memory

std::map<std::string, std::string> g_section;  // the keys of "Windows NT - Privileged"

unsigned SectionValue(const char* section, const char* key, const char* def, char* buffer,
                      unsigned size, const char*) {
    std::string value = def ? def : "";
    auto found = g_section.find(key);
    if (std::string(section) == "Windows NT - Privileged" && found != g_section.end())
        value = found->second;
    const std::size_t length = value.size() < size ? value.size() : size - 1;
    value.copy(buffer, length);
    buffer[length] = '\0';
    return unsigned(length);
}

int BoxClosed(const std::string&, const std::string&) { return 1; }
void StayInFolder(const char*) {}
unsigned long LaunchNothing(const char*, int, RunLog&) { return 0; }
RestartOutcome NoRestart(const RestartRequest&, RunLog&) { return RestartOutcome(); }

std::string Script(const std::map<std::string, std::string>& keys, int quiet = 0) {
    g_section = keys;
    ThePlatform().getProfileString = SectionValue;
    RunStart start;
    start.iniPath = "C:\\KITS\\SETUP.INI";
    start.moduleFolder = start.longFolder = "C:\\KITS\\";
    start.quiet = quiet;
    static ProgramFilesCache programFiles = GivenProgramFilesFolder("C:\\Program Files");
    CheckFolders folders = {{"C:\\KITS\\", "C:\\KITS\\"}, &programFiles};
    const ScriptActions actions = {BoxClosed, StayInFolder, LaunchNothing, NoRestart};
    Translator english("C:\\KITS\\", kEnglishLanguage, [](unsigned char) { return 0; });
    return Written([&](RunLog& log) { RunLaunchScript(start, english, log, actions, folders); });
}

// A section that launches, with the checks given.
std::string Checks(const std::string& checkPath, const std::string& freeSpace) {
    return Script({{"Command", "APP.EXE"}, {"CheckPath", checkPath}, {"FreeSpace", freeSpace}});
}

int AnyValueExists(int, const char*, const char*, int, RegistryData* data) {
    if (data) *data = RegistryData{1, std::string("1.0\0", 4)};
    return 1;
}

// A registry string that reads as version 1.0 (its digits end at the space), then the value.
std::string g_registryTail;
int OldVersionValue(int, const char*, const char*, int, RegistryData* data) {
    if (data) *data = RegistryData{1, "1.0 " + g_registryTail + std::string(1, '\0')};
    return 1;
}

int NoFreeSpace(const char*, std::uint64_t* freeBytes) {
    *freeBytes = 0;
    return 1;
}

// ----- the run's start and whole runs, for a kit in the test's folder

std::tm AnyTime() {
    std::tm now{};
    now.tm_year = 107;
    now.tm_mday = 1;
    return now;
}

std::string g_temporaryFolder;
unsigned TemporaryFolderOfTest(char* buffer, unsigned size) {
    std::snprintf(buffer, size, "%s", g_temporaryFolder.c_str());
    return unsigned(g_temporaryFolder.size());
}

std::string Start(const RunStart& start, const std::string& commandLine) {
    std::remove(LogPath().c_str());
    {
        RunLog log;
        Translator english(g_folder + "\\", kEnglishLanguage, [](unsigned char) { return 0; });
        StartRun(start, commandLine, english, log);
        g_shared.log = nullptr;
    }
    return ReadAll(LogPath());
}

RunStart StartBesideTheKit() {
    RunStart start;
    start.moduleFolder = start.longFolder = g_folder + "\\";
    start.baseName = "SETUP";
    start.debug = 1;
    start.logName = g_folder + "\\SETUP.TXT";
    return start;
}

int StartNothing() { return 0; }
unsigned long NoScript(const RunStart&, Translator&, RunLog&) { return 0; }
void Nothing() {}

// A whole run of a utility named by the value, whose seal block is damaged.
std::string RunWithBrokenSeal(const std::string& value, const char* commandLine) {
    static std::string module;
    module = g_folder + "\\" + value + ".EXE";
    fakemodule::Install(module.c_str());
    const std::vector<unsigned char> damaged(kSealBlockSize, 0xA5);
    SealView seal;
    EXPECT_EQ(seal.Read(damaged.data(), damaged.size()), SealState::Corrupt);
    const RunSteps steps = {StartNothing, NoScript, Nothing, Nothing, BoxClosed};
    const std::string log = g_folder + "/" + value + ".TXT";
    std::remove(log.c_str());
    RunUtility(commandLine, steps, damaged.data());
    const std::string written = ReadAll(log);
    std::remove(log.c_str());
    return written;
}

// ----- how each quoting line is written with a value

struct Writer {
    const char* line;  // the catalogue's name of the line
    const char* how;
    std::function<std::string(const std::string& value)> write;
    const std::string& breaking = kBreaking;  // kBreakingEntry for an entry as written
};

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"BANNER_VERSION", "a translated version text",
         [](const std::string& value) {
             return Written([&](RunLog& log) {
                 log << BuildBanner(value, AnyTime()) << Endl;
             });
         }},
        {"COMMAND_LINE", "an argument",
         [](const std::string& value) { return Start(StartBesideTheKit(), "/D " + value); }},
        {"LOG_OF_KIT_IN_TEMP", "the kit folder's name",
         [](const std::string& value) {
             RunStart start = StartBesideTheKit();
             start.longFolder = "C:\\" + value + "\\";
             start.logName = g_folder + "\\no such folder\\SETUP.TXT";
             g_temporaryFolder = g_folder + "\\";
             ThePlatform().getTempPath = TemporaryFolderOfTest;
             return Start(start, "/D");
         }},
        {"KIT_SEAL_BROKEN", "the utility's name",
         [](const std::string& value) { return RunWithBrokenSeal(value, "/D"); }},
        {"COMMAND", "Command", [](const std::string& value) { return Script({{"Command", value}}); }},
        {"MESSAGE_TITLE", "MessageTitle",
         [](const std::string& value) {
             return Script({{"MessageTitle", value}, {"MessageText", "Text"}});
         }},
        {"MESSAGE_TEXT", "MessageText",
         [](const std::string& value) { return Script({{"MessageText", value}}); }},
        {"CHECK_PATH_FOUND", "a registry entry as written",
         [](const std::string& value) {
             ThePlatform().queryRegistry = AnyValueExists;
             return Checks("\\REG:HKLM\\Software\\" + value, "");
         },
         kBreakingEntry},
        {"CHECK_PATH_FAILED", "a path as written",
         [](const std::string& value) { return Checks("C:\\" + value, ""); }, kBreakingEntry},
        {"CHECK_PATH_VERSION_BELOW", "a registry string below the minimum, as read",
         [](const std::string& value) {
             g_registryTail = value;
             ThePlatform().queryRegistry = OldVersionValue;
             return Checks("\\REG:HKLM\\Software\\Tool\\Version;>=2", "");
         }},
        {"CHECK_PATH_MALFORMED", "a registry path from the environment",
         [](const std::string& value) {
             setenv(kBreakVariable, value.c_str(), 1);
             return Checks("\\REG:%" + std::string(kBreakVariable) + "%", "");
         }},
        {"DISK_SPACE_OK", "a drive entry as written",
         [](const std::string& value) { return Checks("", "\\DRIVE_C:" + value + ";1"); },
         kBreakingEntry},
        {"DISK_SPACE_FAILED", "a drive entry as written",
         [](const std::string& value) {
             ThePlatform().getDiskFreeBytes = NoFreeSpace;
             return Checks("", "\\DRIVE_C:" + value + ";1");
         },
         kBreakingEntry},
        {"DISK_SPACE_MALFORMED", "a registry path from the environment",
         [](const std::string& value) {
             setenv(kBreakVariable, value.c_str(), 1);
             return Checks("", "\\REG:%" + std::string(kBreakVariable) + "%");
         }},
        {"BOX_NOT_SHOWN_QUIET", "MessageTitle and MessageText with /Q",
         [](const std::string& value) {
             return Script({{"MessageTitle", value}, {"MessageText", value}}, 1);
         }},
        {"BOX_NOT_SHOWN_QUIET", "a broken seal's box of several lines with /Q",
         [](const std::string& value) { return RunWithBrokenSeal(value, "/D /Q"); }},
    };
    return writers;
}

// Quoting lines that no native test can write, and where they are held instead.
const std::map<std::string, std::string> kWrittenElsewhere = {
    {"LAUNCHING", "by the Win32 launch: tests/e2e/test_seal.py, line breaks of kit texts"},
};

// The line as a regular expression: each value of its kind, fixed texts as they are.
std::regex LinePattern(const LogLineEntry& line) {
    static const std::map<std::string, std::string> kValues = {
        {"{text}", ".*"}, {"{number}", "-?[0-9]+"}, {"{hex}", "[0-9a-f]+"},
        {"{exitcode}", "[0-9]+ \\(0x[0-9A-F]{8}\\)"}};
    const std::string pattern = PatternForm(line);
    std::string expression;
    for (std::size_t at = 0; at < pattern.size();) {
        bool value = false;
        for (const auto& kind : kValues)
            if (pattern.compare(at, kind.first.size(), kind.first) == 0) {
                expression += kind.second;
                at += kind.first.size();
                value = true;
                break;
            }
        if (value) continue;
        if (std::string("\\^$.|?*+()[]{}").find(pattern[at]) != std::string::npos)
            expression += '\\';
        expression += pattern[at++];
    }
    return std::regex(expression);
}

std::vector<LogLineEntry> CatalogueLines() {
    std::size_t count = 0;
    const LogLineEntry* lines = RunLogLines(&count);
    return std::vector<LogLineEntry>(lines, lines + count);
}

const std::vector<std::regex>& CataloguePatterns() {
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> made;
        for (const LogLineEntry& line : CatalogueLines()) made.push_back(LinePattern(line));
        return made;
    }();
    return patterns;
}

bool QuotesText(const LogLineEntry& line) {
    for (const LogPiece& piece : line.pieces)
        if (piece.value == LogValue::Text && piece.shown) return true;
    return false;
}

// Whether the log line is a line of the catalogue or of the banner's fixed frame.
bool IsKnownLine(const std::string& text) {
    std::string copyright = kLogBannerCopyright;  // with its empty lines around it
    StripBoth(copyright, '\n');
    if (text.empty() || text == copyright) return true;
    for (const std::regex& line : CataloguePatterns())
        if (std::regex_match(text, line)) return true;
    return false;
}

std::vector<std::string> Lines(const std::string& log) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(log.substr(start, end - start));
    if (start < log.size()) lines.push_back(log.substr(start));  // a line without its end
    return lines;
}

class LogLineBreaks : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/loglines-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        g_folder = pattern;
    }
    void TearDown() override {
        ResetPlatform();
        unsetenv(kBreakVariable);
        g_shared.log = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    }
};

TEST_F(LogLineBreaks, EveryQuotingLineOfTheCatalogueHasAWriter) {
    for (const LogLineEntry& line : CatalogueLines()) {
        if (!QuotesText(line)) continue;
        bool written = kWrittenElsewhere.count(line.name) > 0;
        for (const Writer& writer : Writers()) written = written || line.name == std::string(writer.line);
        EXPECT_TRUE(written) << line.name << " quotes a text: give it a writer here";
    }
}

TEST_F(LogLineBreaks, AQuotedTextNeverBreaksItsLine) {
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(std::string(writer.line) + " with " + writer.how);
        const LogLineEntry* entry = FindRunLogLine(writer.line);
        ASSERT_NE(entry, nullptr);
        const std::string plain = writer.write(kPlain);
        ResetPlatform();
        const std::string broken = writer.write(writer.breaking);
        ResetPlatform();
        ASSERT_FALSE(plain.empty());
        for (const std::string& log : {plain, broken}) {
            EXPECT_EQ(log.find('\r'), std::string::npos) << log;
            for (const std::string& line : Lines(log)) EXPECT_TRUE(IsKnownLine(line)) << line;
        }
        EXPECT_EQ(Lines(broken).size(), Lines(plain).size()) << broken;
        // The line itself, with the breaks marked.
        bool marked = false;
        for (const std::string& line : Lines(broken))
            marked = marked || (std::regex_match(line, LinePattern(*entry)) &&
                                line.find(OneLine(writer.breaking)) != std::string::npos);
        EXPECT_TRUE(marked) << broken;
    }
}

}  // namespace
