// The catalogue of the run log's lines against what reads the same lines elsewhere: the table
// of lines in docs/run-log.md, kitrun's Python module of line patterns, the seal's and the
// malformed entries' reasons, and the sections kitrun's harness writes.
#include "launch/runlogcatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "identity/sealcheck.h"
#include "launch/checkentry.h"
#include "launch/checkversion.h"
#include "launch/kitformat.h"
#include "launch/launchwait.h"
#include "launch/runlogtext.h"
#include "readmetables.h"
#include "samelist.h"

namespace {

std::vector<LogLineEntry> AllLines() {
    std::size_t count = 0;
    const LogLineEntry* lines = RunLogLines(&count);
    return std::vector<LogLineEntry>(lines, lines + count);
}

std::vector<LogLineEntry> AllReasons() {
    std::size_t count = 0;
    const LogLineEntry* reasons = MalformedReasons(&count);
    return std::vector<LogLineEntry>(reasons, reasons + count);
}

// A Python string literal's text: its escapes \\ and \" undone.
std::string PythonText(const std::string& literal) {
    std::string text;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 1 < literal.size()) ++i;
        text += literal[i];
    }
    return text;
}

std::string ReadFile(const char* path) {
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
        if (std::regex_match(line, match, form))
            assignments.emplace_back(match[1], PythonText(match[2]));
    return assignments;
}

}  // namespace

// The guide's table names every line of the catalogue's table part, in the same order and words;
// a row changed, added or dropped on either side fails.
TEST(RunLogCatalogueTest, ReadmeTableOfLinesIsTheCatalogue) {
    std::vector<std::string> catalogue;
    for (const LogLineEntry& line : AllLines())
        if (line.inGuideTable) catalogue.push_back(GuideForm(line));
    EXPECT_SAME_LIST(GuideLines(), catalogue) << "the table of lines in docs/run-log.md";
}

// kitrun's module has each line of the catalogue under its name, in the same order, then each
// reason of a malformed entry.
TEST(RunLogCatalogueTest, PythonModuleHasTheCatalogueLines) {
    std::vector<std::pair<std::string, std::string>> catalogue;
    for (const LogLineEntry& line : AllLines())
        catalogue.emplace_back(line.name, PatternForm(line));
    for (const LogLineEntry& reason : AllReasons())
        catalogue.emplace_back(reason.name, PatternForm(reason));
    EXPECT_SAME_LIST(catalogue,
                     PythonAssignments(std::regex(R"re(([A-Z_0-9]+) = Line\("(.*)"\))re")));
}

// The reasons of the catalogue are those the entry parser gives, filled in as it fills them.
TEST(RunLogCatalogueTest, MalformedReasonsAreThoseTheParserGives) {
    const struct {
        const char* entry;
        const char* reason;
        std::initializer_list<std::string> values;
    } cases[] = {
        {"C:\\a.exe;>=", "MALFORMED_NO_VERSION", {}},
        {"C:\\a.exe;>=1.2.3.4.5", "MALFORMED_VERSION_PARTS", {}},
        {"C:\\a.exe;>=1.70000", "MALFORMED_VERSION_PART_ABOVE", {"70000"}},
        {"C:\\a.exe;>=1..2", "MALFORMED_VERSION_FORM", {}},
        {"\\REG:HKLM\\A\\B;5", "MALFORMED_NUMBER_AFTER", {"\\REG:"}},
        {"\\MSI:", "MALFORMED_NO_PRODUCT_CODE", {}},
        {"\\REG64:", "MALFORMED_NO_REGISTRY_PATH", {}},
        {"\\REG:HKXX\\A\\B", "MALFORMED_NO_REGISTRY_ROOT", {"HKXX"}},
        {"\\REG:HKLM", "MALFORMED_NO_KEY_AFTER_ROOT", {}},
        {"\\REG:HKLM\\Name", "MALFORMED_NO_KEY_BEFORE_VALUE", {"Name"}},
        {"\\REG:HKLM\\A\\\\B", "MALFORMED_EMPTY_NAME", {}},
        {"\\MSI:{123}", "MALFORMED_PRODUCT_CODE_FORM", {}},
        {"\\MSI:{12345678-1234-1234-1234-123456789ABC}x", "MALFORMED_AFTER_PRODUCT_CODE", {}},
        {"\\REG:HKLM\\A\\B\\;>=1", "MALFORMED_KEY_HAS_NO_VERSION", {}},
    };
    std::vector<std::string> given, named;
    for (const auto& c : cases) {
        const CheckEntrySyntax syntax = ParseCheckEntry(c.entry);
        std::size_t at = 0;
        given.push_back(syntax.fault.empty() ? ExpandedTargetFault(syntax, syntax.target, at)
                                             : syntax.fault);
        named.push_back(FilledLine(c.reason, c.values));
    }
    EXPECT_SAME_LIST(named, given);
    // Every reason of the catalogue is among the cases.
    std::vector<std::string> reasons, covered;
    for (const LogLineEntry& reason : AllReasons()) reasons.push_back(reason.name);
    for (const auto& c : cases) covered.push_back(c.reason);
    EXPECT_SAME_LIST(reasons, covered);
}

// kitrun's harness writes every category section, each under its name in the kit format.
TEST(RunLogCatalogueTest, HarnessSectionsAreTheKitFormats) {
    std::smatch match;
    const std::string module = ReadFile(HARNESS_MODULE_PATH);
    ASSERT_TRUE(std::regex_search(module, match, std::regex(R"re(\nSECTIONS = \(([^)]*)\))re")))
        << "no SECTIONS tuple in " << HARNESS_MODULE_PATH;
    std::set<std::string> harness, code;
    const std::string tuple = match[1];
    const std::regex name(R"re("([^"]*)")re");
    for (auto it = std::sregex_iterator(tuple.begin(), tuple.end(), name);
         it != std::sregex_iterator(); ++it)
        harness.insert((*it)[1]);
    for (const CategorySection& section : kCategorySections) code.insert(section.name);
    EXPECT_SAME_LIST(code, harness);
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
    EXPECT_SAME_LIST(reasons, PythonAssignments(std::regex(R"re((SEAL_[A-Z_]+) = "(.*)")re")));
}

// The names of lines and reasons are unique, each has pieces, and none holds a line break.
TEST(RunLogCatalogueTest, LinesAreWellFormed) {
    std::vector<std::string> names;
    std::vector<LogLineEntry> lines = AllLines();
    for (const LogLineEntry& reason : AllReasons()) lines.push_back(reason);
    for (const LogLineEntry& line : lines) {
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
