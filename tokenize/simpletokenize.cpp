// The macro engine and driver and the program folder tokens. The date
// and time families live in datemacros.cpp; this file keeps the table, the restart-from-the-
// start substitution loop and the fixed order of the four expansion steps.
#include "tokenize/simpletokenize.h"

#include "host/text.h"

void AddMacro(const char* token, MacroTable& table, const char* value) {
    // The lists grow 64 entries at a time from the 64 the constructor reserves, whatever the
    // library's own growth policy: a table that callers fill entry by entry reallocates once
    // per 64 entries at most, and never holds more spare room than that.
    if (table.tokens.size() == table.tokens.capacity())
        table.tokens.reserve(table.tokens.capacity() + 64);
    if (table.values.size() == table.values.capacity())
        table.values.reserve(table.values.capacity() + 64);
    table.tokens.emplace_back(token ? token : "");
    table.values.emplace_back(value ? value : "");
}

int SubstituteMacros(std::string& text, const MacroTable& table, unsigned limit) {
    if (text.find('$') == std::string::npos) return 1;
    if (table.tokens.size() != table.values.size()) return 0;
    for (std::size_t i = 0; i < table.tokens.size(); ++i) {
        const std::string& token = table.tokens[i];
        const std::string& value = table.values[i];
        for (unsigned count = 0; count < limit; ++count) {
            std::size_t at = text.find(token);  // from the first character, every time
            if (at == std::string::npos) break;
            text.replace(at, token.size(), value);
        }
    }
    return 1;
}

namespace {

void AddFolderMacro(const char* token, MacroTable& table, std::string folder) {
    StripTrailing(folder, '\\');
    AddMacro(token, table, folder.c_str());
}

}  // namespace

void ExpandFolderMacros(std::string& text, unsigned limit, const FolderMacroValues& folders) {
    // Without a '$' SubstituteMacros would not look at the table: skip building it.
    if (text.find('$') == std::string::npos) return;
    MacroTable table;
    AddFolderMacro("$INSDIR$", table, folders.insdir);
    AddFolderMacro("$INSDIRLONG$", table, folders.insdirLong);
    SubstituteMacros(text, table, limit);
}

void ExpandMacros(std::string& text, const MacroTable& table, unsigned limit,
                  const FolderMacroValues& folders) {
    ExpandOffsetDateMacros(text);
    ExpandDateTimeMacros(text, 1000);
    ExpandFolderMacros(text, 1000, folders);
    SubstituteMacros(text, table, limit);
}
