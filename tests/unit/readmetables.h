// The documents' tables as the tests read them, so that a test can hold a table of the kit
// author's guide against the code's own table: a changed, added or dropped row fails the test.
#ifndef TESTS_UNIT_READMETABLES_H
#define TESTS_UNIT_READMETABLES_H

#include <string>
#include <vector>

// One row of a table: its cells, trimmed, as written (backticks kept).
typedef std::vector<std::string> ReadmeRow;

// The rows of the `index`-th table (0 the first) of the document `file` (a path from the top of
// the checkout, "docs/ini-format.md") that follows the heading line `heading` (written whole,
// "### Section `Control`") before the next heading of any level, without its header row and
// the separator row. A '|' between backticks does not end a cell. Fails the calling test (and
// returns no rows) when the document has no such heading or table.
std::vector<ReadmeRow> ReadmeTable(const std::string& file, const std::string& heading,
                                   unsigned index = 0);

// The text between the first pair of backticks of a cell, or the cell itself when it has none.
std::string Unquoted(const std::string& cell);

#endif
