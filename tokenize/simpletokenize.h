// Macro expansion: a table that pairs
// tokens with values, the engine that applies a table to a text, and the driver that runs the
// built-in families (offset dates, fixed dates and times, program folder) before the caller's
// own table. Every table is built by the function that uses it and discarded on return. The
// clock is read through the platform seam; the folders are the caller's to give.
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

// The folders the two folder tokens stand for. Backslashes at their ends are removed when the
// tokens are replaced, so a folder may be given with or without its closing backslash.
struct FolderMacroValues {
    std::string insdir;      // "$INSDIR$": the kit folder in 8.3 form
    std::string insdirLong;  // "$INSDIRLONG$": the kit folder as the system reports it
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
void ExpandMacros(std::string& text, const MacroTable& table, unsigned limit,
                  const FolderMacroValues& folders);

// Step 1: every offset date token ($YYYYMMDD(-1)$ ...), layout by layout in the order of
// kOffsetDateLayouts (tokenize/datemacros.h); the clock is read once per token.
void ExpandOffsetDateMacros(std::string& text);

// Step 2: the fixed date and time tokens ($DATE$, $TIME ...) in the order of
// kFixedDateTokens (tokenize/datemacros.h); the clock is read once.
void ExpandDateTimeMacros(std::string& text, unsigned limit);

// Step 3: $INSDIR$ and $INSDIRLONG$, the folders given without their trailing backslashes.
void ExpandFolderMacros(std::string& text, unsigned limit, const FolderMacroValues& folders);

#endif
