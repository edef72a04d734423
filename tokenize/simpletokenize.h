// Macro expansion: a table that pairs
// tokens with values, the engine that applies a table to a text, and the driver that runs the
// built-in families (offset dates, fixed dates and times, program folder) before the caller's
// own table. Every table is built by the function that uses it and discarded on return.
#ifndef TOKENIZE_SIMPLETOKENIZE_H
#define TOKENIZE_SIMPLETOKENIZE_H

#include <string>
#include <vector>

// Two ordered lists of equal length: values[i] replaces tokens[i]; entries apply in list order.
struct MacroTable {
    MacroTable() {
        tokens.reserve(64);
        values.reserve(64);
    }
    std::vector<std::string> tokens;
    std::vector<std::string> values;
};

// Appends a copy of token and of value (NUL-terminated texts) to the table's two lists.
void AddMacro(const char* token, MacroTable& table, const char* value);

// Applies the table to text in place: for each entry, first to last, replaces the leftmost
// occurrence of the token (exact bytes, searched from the start every time) by its value, at
// most limit times per entry. 1 when applied or when text holds no '$' (the table is then not
// looked at); 0, text unchanged, when the two lists differ in length.
int SubstituteMacros(std::string& text, const MacroTable& table, unsigned limit);

// The one entry point for every macro family, in this fixed order: offset dates (no limit),
// fixed dates and times (limit 1000), $INSDIR$/$INSDIRLONG$ (limit 1000), then the caller's
// table with the caller's limit.
void ExpandMacros(std::string& text, const MacroTable& table, unsigned limit);

// Step 1: every offset date token of the 21 layouts ($YYYYMMDD(-1)$ ...), layout by layout;
// the clock is read once per token.
void ExpandOffsetDateMacros(std::string& text);

// Step 2: the 18 fixed date and time tokens ($DATE$, $TIME ...); the clock is read once.
void ExpandDateTimeMacros(std::string& text, unsigned limit);

// Step 3: $INSDIR$ (the executable's folder in 8.3 form) and $INSDIRLONG$ (as the system
// reports it), both without trailing backslashes; looked up afresh on every call whose text
// holds either token.
void ExpandFolderMacros(std::string& text, unsigned limit);

#endif
