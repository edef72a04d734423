// The options of kitcheck, kitrun and kitsign as each tool's --help prints its option table,
// held against the tool's man page (its OPTIONS entries and the options its SYNOPSIS names) and
// the guide's table of the tool's options (docs/): an option added, dropped, or turned from a flag into
// one that takes a value in one place and not in the others fails here, naming the place.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kitcheck/kitoptions.h"
#include "readmetables.h"

namespace {

// Option name -> whether it takes a value.
typedef std::map<std::string, bool> OptionList;

struct Tool {
    const char* name;
    const char* helpCommand;  // a shell command that prints --help; null: kitcheck's own text
    const char* guideFile;    // the guide's document of the tool, from the top of the checkout
    const char* guideHeading;
    unsigned guideTable;
};

const Tool kTools[] = {
    {"kitcheck", nullptr, "docs/kitcheck.md", "## Running it", 0},
    {"kitrun", "COLUMNS=200 python3 '" KITRUN_COMMAND "' --help", "docs/kitrun.md",
     "## Running it", 0},
    {"kitsign", "bash '" SIGN_SCRIPT "' --help", "docs/security.md", "## Signing SETUP.EXE", 0},
};

std::string CommandOutput(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer;
    std::size_t read;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    status = pclose(pipe);
    return output;
}

// Adds "--name" or "--name VALUE" (one option as a synopsis or table writes it) to the list; a
// name given twice must agree with itself. Text that is not an option is passed over.
void AddOption(const std::string& spec, OptionList& options, const std::string& where) {
    if (spec.compare(0, 2, "--") != 0) return;
    const std::size_t blank = spec.find(' ');
    const std::string name = spec.substr(0, blank);
    const bool takesValue = blank != std::string::npos &&
                            spec.find_first_not_of(' ', blank) != std::string::npos;
    const auto added = options.emplace(name, takesValue);
    EXPECT_EQ(added.first->second, takesValue) << where << " gives " << name
                                               << " with and without a value";
}

// The option table of a --help text: the lines after "options:" that start with two blanks and
// a dash, up to two blanks in a row ("  -h, --help   this text", "  --exe NAME   the ...").
OptionList HelpOptions(const std::string& help, const std::string& where) {
    OptionList options;
    std::istringstream lines(help);
    std::string line;
    bool inOptions = false;
    while (std::getline(lines, line)) {
        if (line == "options:") inOptions = true;
        if (!inOptions || line.compare(0, 3, "  -") != 0) continue;
        std::string left = line.substr(2, line.find("  ", 2) - 2);
        for (std::size_t comma; (comma = left.find(", ")) != std::string::npos;) {
            AddOption(left.substr(0, comma), options, where);
            left.erase(0, comma + 2);
        }
        AddOption(left, options, where);
    }
    EXPECT_FALSE(options.empty()) << where << " lists no options:\n" << help;
    return options;
}

// A man page line as it reads once typeset: the font macros' arguments joined as troff joins
// them (.BI \-\-exe " NAME" is "--exe NAME"), font changes dropped, \- a dash, \e a backslash.
std::string TypesetLine(const std::string& line) {
    std::string text = line;
    if (!text.empty() && text[0] == '.') {
        const std::size_t blank = text.find(' ');
        std::string joined;
        bool quoted = false;
        for (std::size_t i = blank == std::string::npos ? text.size() : blank + 1;
             i < text.size(); ++i) {
            if (text[i] == '"') quoted = !quoted;
            else if (text[i] != ' ' || quoted) joined += text[i];
        }
        text = joined;
    }
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
        } else if (text[i + 1] == 'f' && i + 2 < text.size()) {
            i += 2;
        } else {
            plain += text[i + 1] == 'e' ? '\\' : text[i + 1];
            ++i;
        }
    }
    return plain;
}

struct ManPage {
    OptionList options;  // the tags of the OPTIONS section's .TP entries
    std::set<std::string> synopsis;  // the options the SYNOPSIS names
};

ManPage ReadManPage(const std::string& tool) {
    const std::string path = std::string(MAN_PAGE_DIR) + "/" + tool + ".1";
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    ManPage page;
    std::string line, section;
    bool tagNext = false;
    while (std::getline(file, line)) {
        if (line.compare(0, 4, ".SH ") == 0) {
            section = line.substr(4);
            continue;
        }
        const std::string text = TypesetLine(line);
        if (section == "OPTIONS" && tagNext) {
            std::size_t at = 0;
            for (std::size_t comma; (comma = text.find(", ", at)) != std::string::npos;
                 at = comma + 2)
                AddOption(text.substr(at, comma - at), page.options, path);
            AddOption(text.substr(at), page.options, path);
        }
        tagNext = line == ".TP";
        if (section != "SYNOPSIS") continue;
        for (std::size_t at = text.find("--"); at != std::string::npos;
             at = text.find("--", at + 2)) {
            const std::size_t end = text.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyz0123456789-", at + 2);
            page.synopsis.insert(text.substr(at, end - at));
        }
    }
    EXPECT_FALSE(page.options.empty()) << path << " has no OPTIONS entries";
    return page;
}

// The guide's option table: every `--name ...` in a row's first cell.
OptionList GuideOptions(const Tool& tool) {
    OptionList options;
    const std::string where = std::string(tool.guideFile) + "'s table under \"" +
                              tool.guideHeading + '"';
    for (const ReadmeRow& row : ReadmeTable(tool.guideFile, tool.guideHeading, tool.guideTable)) {
        const std::string& cell = row.at(0);
        for (std::size_t open = cell.find('`'); open != std::string::npos;) {
            const std::size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            AddOption(cell.substr(open + 1, close - open - 1), options, where);
            open = cell.find('`', close + 1);
        }
    }
    EXPECT_FALSE(options.empty()) << where << " names no options";
    return options;
}

std::string Names(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text.empty() ? "(none)" : text;
}

// What one list has and the other lacks, or gives another way, in words; empty when they agree.
std::string Difference(const OptionList& table, const OptionList& other) {
    std::set<std::string> missing, extra, valued;
    for (const auto& option : table) {
        const auto found = other.find(option.first);
        if (found == other.end()) missing.insert(option.first);
        else if (found->second != option.second) valued.insert(option.first);
    }
    for (const auto& option : other)
        if (!table.count(option.first)) extra.insert(option.first);
    if (missing.empty() && extra.empty() && valued.empty()) return std::string();
    return "missing: " + Names(missing) + "; not options: " + Names(extra) +
           "; a value where --help has none or none where it has one: " + Names(valued);
}

// The tool's --help table, read once per test program (kitrun's starts Python).
const OptionList& HelpOf(const Tool& tool) {
    static std::map<std::string, OptionList> read;
    const auto known = read.find(tool.name);
    if (known != read.end()) return known->second;
    const std::string where = std::string(tool.name) + " --help";
    int status = 0;
    const std::string help =
        tool.helpCommand ? CommandOutput(tool.helpCommand, status) : KitUsage();
    EXPECT_EQ(status, 0) << where << " ends with status " << status << ":\n" << help;
    return read[tool.name] = HelpOptions(help, where);
}

}  // namespace

TEST(ToolOptions, ManPageOptionsAreTheHelpTable) {
    for (const Tool& tool : kTools) {
        EXPECT_EQ(Difference(HelpOf(tool), ReadManPage(tool.name).options), "")
            << tool.name << "(1) OPTIONS against " << tool.name << " --help";
    }
}

// A synopsis either stands for the options ("[options]") or names each of them but --help and
// --version.
TEST(ToolOptions, ManPageSynopsisNamesEveryOptionOrNone) {
    for (const Tool& tool : kTools) {
        std::set<std::string> expected;
        for (const auto& option : HelpOf(tool))
            if (option.first != "--help" && option.first != "--version")
                expected.insert(option.first);
        const std::set<std::string> synopsis = ReadManPage(tool.name).synopsis;
        if (!synopsis.empty()) {
            EXPECT_EQ(Names(synopsis), Names(expected)) << tool.name << "(1) SYNOPSIS";
        }
    }
}

TEST(ToolOptions, GuideTableIsTheHelpTable) {
    for (const Tool& tool : kTools)
        EXPECT_EQ(Difference(HelpOf(tool), GuideOptions(tool)), "")
            << tool.guideFile << "'s options of " << tool.name << " against its --help";
}
