// A portable INI reader that answers as Windows NT's GetPrivateProfileStringA does, and keeps
// what that call hides from its caller: every section and key in file order with its line and
// column, sections and keys given twice, lines without '=', NUL bytes and cut answers. The rules,
// as Windows reads a file:
// - a line ends at CR LF, LF or CR; blanks (space, tab, VT, FF, Ctrl+Z) go from both its ends;
// - a line that begins with '[' and holds a ']' after it opens a section, named by the text
//   between the '[' and the last ']' without blanks at its ends; the rest of the line is
//   ignored. A '[' line without ']' is an ordinary line;
// - every other line is a key: its name is the text before the first '=', its value the text
//   after it, both without blanks at their ends. A line without '=' is a key without a value,
//   which answers the default; lines before the first section belong to a section named "";
// - names compare without regard to the case of ASCII letters (Windows folds the code page's
//   other letters too; every name the programs ask for is ASCII); only the first section of a
//   name is consulted, and in it only the first key of a name;
// - a NUL byte ends a name or a value;
// - a value in one pair of matching quotes ('...' or "...") is answered without them;
// - an answer is cut to the buffer size less one.
// A file that begins with the UTF-16 byte-order mark (either byte order) is read as UTF-16 and
// its text converted to the ANSI code page. A UTF-8 byte-order mark means nothing to Windows:
// its three bytes are the start of the first line, so a section line there is no section
// (Wine skips the mark; this reader follows Windows).
// A line whose name begins with ';' is a comment to the people who read the file; Windows
// answers it all the same when asked for that name, so it is kept as a key, marked.
#ifndef HOST_INIFILE_H
#define HOST_INIFILE_H

#include <cstddef>
#include <string>
#include <vector>

#include "host/iniutils.h"

struct IniPlace {
    unsigned line = 0;    // 1-based
    unsigned column = 0;  // 1-based, in bytes from the line's first byte; a byte-order mark at
                          // the start of the file is not counted
};

struct IniKey {
    std::string name;       // without blanks at its ends, ended by the first NUL
    std::string value;      // the same, its quotes kept; empty for a line without '='
    bool hasValue = false;  // the line holds '='
    bool cutAtNul = false;  // a NUL byte ended the name or the value
    IniPlace place;         // the name's first byte (the line's first byte past its blanks)
    IniPlace valuePlace;    // the value's first byte, or where it would be when it is empty;
                            // unset for a line without '='

    // A line that begins with ';'.
    bool IsComment() const { return !name.empty() && name[0] == ';'; }
};

struct IniSection {
    std::string name;        // without blanks at its ends, ended by the first NUL
    bool hasHeader = false;  // false for the lines before the first section line
    bool cutAtNul = false;   // a NUL byte ended the name
    IniPlace place;          // the '['; unset for the lines before the first section line
    IniPlace namePlace;      // the name's first byte, or the byte after '[' when it is empty
    std::vector<IniKey> keys;  // in file order, duplicates and lines without '=' included
};

enum class IniEncoding { Ansi, Utf16LittleEndian, Utf16BigEndian };

// What GetPrivateProfileStringA places in the caller's buffer.
struct IniAnswer {
    // The buffer up to the count the call returns: a value, or a list of names each ended by a
    // NUL (the list's closing NUL is not part of the count).
    std::string text;
    bool cut = false;  // the value or the list did not fit and was cut
};

class IniFile {
public:
    // A file that could not be opened: every question answers its default.
    IniFile() = default;

    // Reads a file's bytes. codePage is the ANSI code page the file's text is in (double-byte
    // characters are taken whole) and into which a UTF-16 file's text is converted.
    static IniFile Parse(const std::string& bytes, int codePage = 1252);

    bool Exists() const { return exists_; }
    IniEncoding Encoding() const { return encoding_; }
    // The file begins with the UTF-8 byte-order mark, which Windows reads as text.
    bool Utf8Signature() const { return utf8Signature_; }
    int CodePage() const { return codePage_; }

    // Every section in file order. The first one holds the lines before the first section line
    // (it has no header and the name ""); it is there even when no such line is.
    const std::vector<IniSection>& Sections() const { return sections_; }

    // The section Windows consults for a name: the first of that name (blanks at the ends of
    // the name asked for do not count). Null when there is none.
    const IniSection* FindSection(const char* name) const;
    // The key Windows answers: the first of that name in that section. Null when there is none.
    const IniKey* FindKey(const char* section, const char* key) const;

    // GetPrivateProfileStringA (section, key, defaultText, buffer of bufferSize bytes): a null
    // key asks for the section's key names, a null section for the file's section names.
    IniAnswer ProfileString(const char* section, const char* key, const char* defaultText,
                               unsigned bufferSize = kIniValueBufferSize) const;

    // Whether Windows answers a value (as IniKey::value holds it) without its quotes: one pair
    // of matching quotes ('...' or "...") around a value of two characters or more, the closing
    // quote a character of its own in the file's code page (not the second byte of a
    // double-byte character).
    bool AnswersWithoutQuotes(const std::string& value) const;

private:
    IniAnswer CopyEntry(const std::string& value, unsigned bufferSize) const;
    IniAnswer SectionNames(unsigned bufferSize) const;
    IniAnswer KeyNames(const IniSection& section, unsigned bufferSize) const;

    bool exists_ = false;
    bool utf8Signature_ = false;
    IniEncoding encoding_ = IniEncoding::Ansi;
    int codePage_ = 1252;
    std::vector<IniSection> sections_;
};

// Names compared as Windows compares section and key names: ASCII letters without regard to
// case, double-byte characters of the code page whole, every other byte exactly.
bool IniNamesEqual(const std::string& a, const std::string& b, int codePage = 1252);

#endif
