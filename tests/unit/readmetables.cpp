/*
 * Reads a Markdown document under DOCUMENTS_ROOT line by line, waits for the heading line given
 * whole, then counts the tables below it up to the next heading and returns the body rows of the
 * chosen one, each split into trimmed cells by SplitRow. Unquoted then takes the backticked text
 * out of a cell. Problems are reported through gtest, so these helpers must run inside a test.
 */
#include "readmetables.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string Trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    // first exists here, so last cannot be npos; a trailing CR is trimmed as well, so "  a b \r"
    // gives "a b".
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

ReadmeRow SplitRow(const std::string& line) {
    ReadmeRow cells;
    std::string cell;
    bool inCode = false;
    // The line starts with '|': cells lie between bars outside backticks.
    for (std::size_t i = 1; i < line.size(); ++i) {
        char c = line[i];
        // The toggle happens before the bar check, and backticks stay in the cell text.
        if (c == '`') inCode = !inCode;
        if (c == '|' && !inCode) {
            cells.push_back(Trimmed(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    // Text after the last bar counts only when it is not blank, so "| a | b |" yields two cells,
    // not three.
    if (!Trimmed(cell).empty()) cells.push_back(Trimmed(cell));
    return cells;
}

}  // namespace

std::vector<ReadmeRow> ReadmeTable(const std::string& file, const std::string& heading,
                                   unsigned index) {
    const std::string path = std::string(DOCUMENTS_ROOT) + "/" + file;
    std::ifstream readme(path);
    EXPECT_TRUE(readme.good()) << "cannot read " << path;
    std::string line;
    bool underHeading = false;
    unsigned tablesSeen = 0;
    bool inTable = false;
    std::vector<ReadmeRow> rows;
    unsigned rowInTable = 0;
    while (std::getline(readme, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!underHeading) {
            underHeading = line == heading;
            continue;
        }
        if (!line.empty() && line[0] == '#') break;  // the next heading ends the search
        bool tableLine = !line.empty() && line[0] == '|';
        if (tableLine && !inTable) {
            inTable = true;
            rowInTable = 0;
        } else if (!tableLine && inTable) {
            inTable = false;
            // A table ends at the first line that is not a table line: it is returned if it is the
            // wanted one, otherwise its rows are dropped and the count moves on.
            if (tablesSeen++ == index) return rows;
            rows.clear();
        }
        if (!tableLine) continue;
        if (rowInTable++ < 2) continue;  // the header and the separator
        if (tablesSeen == index) rows.push_back(SplitRow(line));
    }
    // A table that runs to the end of the file has no closing line, so it is checked here.
    if (inTable && tablesSeen == index) return rows;
    ADD_FAILURE() << file << " has no table " << index << " under \"" << heading << "\"";
    return std::vector<ReadmeRow>();
}

std::string Unquoted(const std::string& cell) {
    std::size_t open = cell.find('`');
    if (open == std::string::npos) return cell;
    // An unmatched backtick makes the whole cell the result.
    std::size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) return cell;
    return cell.substr(open + 1, close - open - 1);
}
