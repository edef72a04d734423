// The macro engine and driver and the program folder tokens. The date
// and time families live in datemacros.cpp; this file keeps the table, the restart-from-the-
// start substitution loop and the fixed order of the four expansion steps.
#include "tokenize/simpletokenize.h"

#include "host/driveutils.h"
#include "host/text.h"

void AddMacro(const char* token, MacroTable& table, const char* value) {
    // The lists grow by 64 entries at a time, as the Overview's ordered string list does.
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

void ExpandFolderMacros(std::string& text, unsigned limit) {
    // Only the folders the text can use are looked up: the short form asks the file system
    // (a few milliseconds under Wine, for every path check). $INSDIR$ is replaced first and
    // no replacement makes it appear, so its folder is needed only when the text holds it;
    // the long form also when the short one went in, which could complete a $INSDIRLONG$.
    const bool shortNeeded = text.find("$INSDIR$") != std::string::npos;
    const bool longNeeded = shortNeeded || text.find("$INSDIRLONG$") != std::string::npos;
    if (!longNeeded) return;
    MacroTable table;
    std::string folder;
    if (shortNeeded) {
        GetProgramFolder(folder, 1);
        StripTrailing(folder, '\\');
        AddMacro("$INSDIR$", table, folder.c_str());
    }
    GetProgramFolder(folder, 0);
    StripTrailing(folder, '\\');
    AddMacro("$INSDIRLONG$", table, folder.c_str());
    SubstituteMacros(text, table, limit);
}

void ExpandMacros(std::string& text, const MacroTable& table, unsigned limit) {
    ExpandOffsetDateMacros(text);
    ExpandDateTimeMacros(text, 1000);
    ExpandFolderMacros(text, 1000);
    SubstituteMacros(text, table, limit);
}
