// The lookup file loader and the escape rules of its texts. Each record's key is computed
// from its unescaped source text, so it matches the text as the program passes it.
#include "identity/lookupfile.h"

#include "host/platform.h"
#include "identity/checksum.h"
#include "identity/lookupstream.h"
#include "identity/translatorparser.h"

namespace {

struct Escape {
    char written;  // the byte after the backslash
    char becomes;
};

const Escape kEscapes[] = {
    {'\\', '\\'}, {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'},
    {'t', '\t'},  {'v', '\v'}, {'?', '?'},  {'"', '"'},  {'\'', '\''},
};

// Reads the two texts of a record: TextRead when both came, else the result that stopped it.
ParseResult ReadTexts(LookupFileParser& parser, LookupStream& input, std::string& source,
                      std::string& translated) {
    ParseResult result = parser.ReadToken(input);
    if (result != ParseResult::TextRead) return result;
    source = parser.TokenText();
    result = parser.ReadToken(input);
    if (result == ParseResult::TextRead) translated = parser.TokenText();
    return result;
}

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

bool LoadLookupFile(ComponentTable& table, const std::string& path, LeadByteTest isLeadByte) {
    if (table.Loaded()) return true;
    LookupStream input;
    if (!input.Open(path)) return false;

    LookupFileParser parser(isLeadByte);
    ParseResult result = parser.ReadToken(input);
    while (result == ParseResult::NumbersRead) {
        std::uint32_t secondNumber = parser.SecondNumber();
        std::string source, translated;
        result = ReadTexts(parser, input, source, translated);
        if (result != ParseResult::TextRead) break;
        UnescapeText(source, isLeadByte);
        UnescapeText(translated, isLeadByte);
        std::uint32_t key = TextKey(source.c_str());
        // A record that finds no memory is skipped; the rest of the file still counts.
        table.Insert(std::unique_ptr<TranslationRecord>(NewOrNull<TranslationRecord>(
            key, secondNumber, std::move(source), std::move(translated))));
        result = parser.ReadToken(input);
    }

    if (result == ParseResult::EndOfInput && table.Count() > 0) {
        table.MarkLoaded();
        return true;
    }
    table.Clear();
    return false;
}
