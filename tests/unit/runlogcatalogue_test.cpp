// The catalogue of the run log's lines against what reads the same lines elsewhere: the table
// of lines in docs/run-log.md, kitrun's Python module of line patterns and the seal's reasons.
#include "launch/runlogcatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "identity/sealcheck.h"
#include "launch/launchwait.h"
#include "launch/runlogtext.h"
#include "readmetables.h"

namespace {

std::vector<LogLineEntry> AllLines() {
    std::size_t count = 0;
    const LogLineEntry* lines = RunLogLines(&count);
    return std::vector<LogLineEntry>(lines, lines + count);
}

// Every text between a pair of backticks in the cell: a row may name two lines ("A / B").
std::vector<std::string> Quoted(const std::string& cell) {
    std::vector<std::string> texts;
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        texts.push_back(cell.substr(open + 1, close - open - 1));
        open = cell.find('`', close + 1);
    }
    return texts;
}

std::vector<std::string> GuideLines() {
    std::vector<std::string> lines;
    for (const ReadmeRow& row : ReadmeTable("docs/run-log.md", "## The banner and the lines"))
        for (const std::string& text : Quoted(row.at(0))) lines.push_back(text);
    return lines;
}

// The "NAME = Line(\"...\")" and "SEAL_... = \"...\"" assignments of kitrun's module, in order.
std::vector<std::pair<std::string, std::string>> PythonAssignments(const std::regex& form) {
    std::ifstream module(LOG_LINES_MODULE_PATH);
    EXPECT_TRUE(module.good()) << "cannot read " << LOG_LINES_MODULE_PATH;
    std::vector<std::pair<std::string, std::string>> assignments;
    std::string line;
    std::smatch match;
    while (std::getline(module, line))
        if (std::regex_match(line, match, form)) assignments.emplace_back(match[1], match[2]);
    return assignments;
}

}  // namespace

// The guide's table names every line of the catalogue's table part, in the same order and words;
// a row changed, added or dropped on either side fails.
TEST(RunLogCatalogueTest, ReadmeTableOfLinesIsTheCatalogue) {
    std::vector<std::string> catalogue;
    for (const LogLineEntry& line : AllLines())
        if (line.inGuideTable) catalogue.push_back(GuideForm(line));
    EXPECT_EQ(GuideLines(), catalogue) << "the table of lines in docs/run-log.md";
}

// kitrun's module has each line of the catalogue under its name, in the same order.
TEST(RunLogCatalogueTest, PythonModuleHasTheCatalogueLines) {
    std::vector<std::pair<std::string, std::string>> catalogue;
    for (const LogLineEntry& line : AllLines())
        catalogue.emplace_back(line.name, PatternForm(line));
    EXPECT_EQ(PythonAssignments(std::regex(R"re(([A-Z_0-9]+) = Line\("(.*)"\))re")), catalogue);
}

TEST(RunLogCatalogueTest, PythonModuleHasTheSealReasons) {
    const std::vector<std::pair<std::string, std::string>> reasons = {
        {"SEAL_PROGRAM_CORRUPT", kLogSealCorrupt},
        {"SEAL_PROGRAM_UNKNOWN_VERSION", kLogSealUnknownVersion},
        {"SEAL_CHANGED_SIZE", SealMismatchText(SealMismatchReason::ChangedSize)},
        {"SEAL_CHANGED_CONTENT", SealMismatchText(SealMismatchReason::ChangedContent)},
        {"SEAL_MISSING", SealMismatchText(SealMismatchReason::Missing)},
        {"SEAL_NOT_NAMED", SealMismatchText(SealMismatchReason::NotNamed)},
        {"SEAL_UNREADABLE", SealMismatchText(SealMismatchReason::Unreadable)},
    };
    EXPECT_EQ(PythonAssignments(std::regex(R"re((SEAL_[A-Z_]+) = "(.*)")re")), reasons);
}

// The names are unique, each line has pieces, and no line holds a line break.
TEST(RunLogCatalogueTest, LinesAreWellFormed) {
    std::vector<std::string> names;
    for (const LogLineEntry& line : AllLines()) {
        for (const std::string& name : names) EXPECT_NE(name, line.name);
        names.push_back(line.name);
        EXPECT_TRUE(line.pieces[0].text || line.pieces[0].shown) << line.name;
        EXPECT_EQ(GuideForm(line).find('\n'), std::string::npos) << line.name;
    }
    EXPECT_EQ(FindRunLogLine("NO_SUCH_LINE"), nullptr);
}

// The agent window's line is written by wsprintfA from a format: the catalogue's rendering of
// the format is what the C library makes of it.
TEST(RunLogCatalogueTest, AgentMessageFormatRendersAsPrintfDoes) {
    char written[100];
    std::snprintf(written, sizeof written, kLogAgentMessageFormat, 0x3cu);
    EXPECT_EQ(FilledLine("AGENT_MESSAGE", {"3c"}), written);
}

TEST(RunLogCatalogueTest, FilledLinesPutTheValuesBetweenTheTexts) {
    const struct {
        const char* name;
        std::initializer_list<std::string> values;
        const char* expected;
    } cases[] = {
        {"CHECK_PATH_FOUND", {"1", "C:\\b.exe", "512"},
         "Check path [1] found : C:\\b.exe (512). Package already installed"},
        {"MESSAGE_TITLE", {""}, "Message Title : <>"},
        {"LIMITED_ADMINISTRATOR", {}, "Limited administrator token. Checking Windows NT - Privileged"},
        {"LAUNCH_TOO_LONG", {"40000"},
         "Application launch error - Expanded command line needs 40000 bytes, more than the limit "
         "of 32767. Nothing launched"},
        {"MAIN_EXIT", {}, "Main exit"},
        {"AGENT_LOOP_MESSAGE", {}, "Main message loop : "},
    };
    for (const auto& c : cases) EXPECT_EQ(FilledLine(c.name, c.values), c.expected) << c.name;
}

// The limit the line shows is the one the launch keeps.
TEST(RunLogCatalogueTest, CommandLineLimitIsTheOneShown) {
    EXPECT_EQ(FilledLine("LAUNCH_TOO_LONG", {"1"}),
              std::string(kLogLaunchTooLong) + "1" + kLogLaunchTooLongLimit +
                  std::to_string(kCommandLineLimit) + kLogNothingLaunched);
}
