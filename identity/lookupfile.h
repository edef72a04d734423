// Reading a lookup file into a component table. A file is taken whole or not at all: a
// malformed record rejects it, while an end of input inside a record keeps the records
// completed before it.
#ifndef IDENTITY_LOOKUPFILE_H
#define IDENTITY_LOOKUPFILE_H

#include <memory>
#include <string>
#include <utility>

#include "host/codepage.h"
#include "host/platform.h"
#include "identity/checksum.h"
#include "identity/componenttable.h"
#include "identity/translatorparser.h"

// Replaces the backslash escapes of a text as written in a lookup file (\\ \a \b \f \n \r \t
// \v \? \" \') by the bytes they stand for. Any other backslash, such as the one of \x41,
// stays as written. Double-byte characters (those isLeadByte opens) are copied whole.
void UnescapeText(std::string& text, LeadByteTest isLeadByte);

class KitFolderFiles;

// Reads the file at path, in the code page whose lead bytes isLeadByte names, into the table
// unless it is loaded already: by its name, or, given the held files of a sealed kit, through
// the handle held since the seal check (a path not held is not read). True when the table is
// loaded; false leaves it empty and not loaded, so a later request tries the file again.
bool LoadLookupFile(ComponentTable& table, const std::string& path, LeadByteTest isLeadByte,
                    const KitFolderFiles* heldFiles = nullptr);

// Whether a file whose reading ended with `last` after `records` records is taken: only an
// end of input (between records or inside one) after at least one record.
inline bool LookupFileTaken(ParseResult last, std::size_t records) {
    return last == ParseResult::EndOfInput && records > 0;
}

// The record loop of LoadLookupFile, for any input the tokenizer reads: two numbers, the
// source text and the translated text, each record's key computed from its unescaped source
// text. sink.Token(result) sees the result of every token read, sink.Record(record) takes
// each record (null when no memory was found for it). Returns the result that ended the
// loop: EndOfInput, ParseError, or the result of a token of the wrong kind.
template <class Input, class Sink>
ParseResult ReadLookupRecords(Input& input, LookupFileParser& parser, LeadByteTest isLeadByte,
                              Sink& sink) {
    ParseResult result = parser.ReadToken(input);
    sink.Token(result);
    while (result == ParseResult::NumbersRead) {
        const std::uint32_t secondNumber = parser.SecondNumber();
        std::string source, translated;
        result = parser.ReadToken(input);
        sink.Token(result);
        if (result != ParseResult::TextRead) break;
        source = parser.TokenText();
        result = parser.ReadToken(input);
        sink.Token(result);
        if (result != ParseResult::TextRead) break;
        translated = parser.TokenText();
        UnescapeText(source, isLeadByte);
        UnescapeText(translated, isLeadByte);
        const std::uint32_t key = TextKey(source.c_str());
        // A record that finds no memory is skipped; the rest of the file still counts.
        sink.Record(std::unique_ptr<TranslationRecord>(NewOrNull<TranslationRecord>(
            key, secondNumber, std::move(source), std::move(translated))));
        result = parser.ReadToken(input);
        sink.Token(result);
    }
    return result;
}

#endif
