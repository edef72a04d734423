// The lookup file loader and the escape rules of its texts. Each record's key is computed
// from its unescaped source text, so it matches the text as the program passes it.
#include "identity/lookupfile.h"

#include "identity/kitfolderfiles.h"
#include "identity/lookupstream.h"

namespace {

struct Escape {
    char written;  // the byte after the backslash
    char becomes;
};

const Escape kEscapes[] = {
    {'\\', '\\'}, {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'},
    {'t', '\t'},  {'v', '\v'}, {'?', '?'},  {'"', '"'},  {'\'', '\''},
};

// SETUP.EXE's sink: every record appended to the table, nothing else looked at; the table is
// sorted once the file is read.
struct TableSink {
    ComponentTable& table;
    void Token(ParseResult) {}
    void Record(std::unique_ptr<TranslationRecord> record) { table.Append(std::move(record)); }
};

}  // namespace

void UnescapeText(std::string& text, LeadByteTest isLeadByte) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (isLeadByte(byte)) {
            result.append(text, i, 2);  // a lead byte at the very end is copied alone
            i += 2;
            continue;
        }
        if (byte == '\\' && i + 1 < text.size()) {
            const Escape* found = nullptr;
            for (const Escape& escape : kEscapes)
                if (text[i + 1] == escape.written) {
                    found = &escape;
                    break;
                }
            if (found) {
                result += found->becomes;
                i += 2;
                continue;
            }
        }
        result += char(byte);
        ++i;
    }
    text.swap(result);
}

bool LoadLookupFile(ComponentTable& table, const std::string& path, LeadByteTest isLeadByte,
                    const KitFolderFiles* heldFiles) {
    if (table.Loaded()) return true;
    LookupStream input;
    if (!(heldFiles ? heldFiles->OpenHeld(path, input) : input.Open(path))) return false;

    LookupFileParser parser(isLeadByte);
    TableSink sink{table};
    const ParseResult result = ReadLookupRecords(input, parser, isLeadByte, sink);
    if (LookupFileTaken(result, table.Count())) {
        table.SortByKey();
        table.MarkLoaded();
        return true;
    }
    table.Clear();
    return false;
}
