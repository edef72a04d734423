// The INI reader. The file is read one line at a time as a sequence of characters - single
// bytes, double-byte characters of the code page, or UTF-16 code units - so that a ']', a blank
// or a line break inside a double-byte character never counts, as it does not for Windows, which
// converts the whole file to UTF-16 before it looks at it. Lengths in the answers are counted the
// way the call counts them: characters where a value is cut, bytes where a list is.
#include "host/inifile.h"

#include <cstdint>
#include <cstring>

#include "host/codepage.h"

namespace {

const std::uint32_t kPairFlag = 0x10000;  // marks a double-byte character: flag | lead << 8 | trail

struct Char {
    std::uint32_t code;  // the byte, the double-byte character (with kPairFlag) or the UTF-16 unit
    std::size_t offset;  // its first byte in the file
};

bool IsBlank(std::uint32_t code) {
    return (code >= 0x09 && code <= 0x0D) || code == 0x1A || code == 0x20;
}

// Hands out a file's characters one by one.
class CharReader {
public:
    CharReader(const std::string& bytes, std::size_t start, IniEncoding encoding, int codePage)
        : bytes_(bytes), at_(start), encoding_(encoding), isLeadByte_(LeadByteTestOf(codePage)) {}

    std::size_t Offset() const { return at_; }

    bool Next(Char& c) {
        if (!Peek(c)) return false;
        at_ += Width(c);
        return true;
    }

    bool Peek(Char& c) const {
        c.offset = at_;
        if (encoding_ != IniEncoding::Ansi) {
            if (at_ + 1 >= bytes_.size()) return false;  // an odd last byte is no character
            unsigned first = Byte(at_), second = Byte(at_ + 1);
            c.code = encoding_ == IniEncoding::Utf16LittleEndian ? first | second << 8
                                                                 : first << 8 | second;
            return true;
        }
        if (at_ >= bytes_.size()) return false;
        unsigned byte = Byte(at_);
        // The byte after a lead byte belongs to it, whatever it is - a line feed included. A
        // pair the code page does not define keeps its two bytes here; Windows turns it into
        // the code page's default character (Shift-JIS 0x81 0x45) when it converts the file.
        if (isLeadByte_(static_cast<unsigned char>(byte)) && at_ + 1 < bytes_.size())
            c.code = kPairFlag | byte << 8 | Byte(at_ + 1);
        else
            c.code = byte;
        return true;
    }

private:
    unsigned Byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    std::size_t Width(const Char& c) const {
        return encoding_ != IniEncoding::Ansi || (c.code & kPairFlag) ? 2 : 1;
    }

    const std::string& bytes_;
    std::size_t at_;
    IniEncoding encoding_;
    LeadByteTest isLeadByte_;
};

// Builds the sections from the lines of a file.
class Parser {
public:
    Parser(IniEncoding encoding, int codePage, std::vector<IniSection>& sections)
        : encoding_(encoding), codePage_(codePage), sections_(sections) {
        sections_.emplace_back();  // the lines before the first section line
    }

    // One line: its characters without the line end, its number, the offset of its first byte
    // (for the columns) and the offset where its line end or the file's end begins.
    void Line(const std::vector<Char>& line, unsigned number, std::size_t start, std::size_t end) {
        number_ = number;
        lineStart_ = start;
        lineEnd_ = end;
        std::size_t first = 0, last = line.size();
        while (first < last && IsBlank(line[first].code)) ++first;
        while (last > first && IsBlank(line[last - 1].code)) --last;
        if (first == last) return;
        if (line[first].code == '[' && Section(line, first, last)) return;
        Key(line, first, last);
    }

private:
    bool Section(const std::vector<Char>& line, std::size_t first, std::size_t last) {
        std::size_t close = last - 1;
        while (close > first && line[close].code != ']') --close;
        if (close == first) return false;  // no ']' after the '[': an ordinary line

        std::size_t nameFirst = first + 1, nameLast = close;
        while (nameFirst < nameLast && IsBlank(line[nameFirst].code)) ++nameFirst;
        while (nameLast > nameFirst && IsBlank(line[nameLast - 1].code)) --nameLast;

        IniSection section;
        section.hasHeader = true;
        section.cutAtNul = Text(line, nameFirst, nameLast, section.name);
        section.place = Place(line[first].offset);
        section.namePlace = Place(OffsetOf(line, nameFirst < nameLast ? nameFirst : first + 1));
        sections_.push_back(std::move(section));
        previousKeyUnnamed_ = -1;
        return true;
    }

    void Key(const std::vector<Char>& line, std::size_t first, std::size_t last) {
        std::size_t equals = first;
        while (equals < last && line[equals].code != '=') ++equals;

        IniKey key;
        key.place = Place(line[first].offset);
        std::size_t nameLast = equals;
        if (equals < last) {
            while (nameLast > first && IsBlank(line[nameLast - 1].code)) --nameLast;
            std::size_t valueFirst = equals + 1;
            while (valueFirst < last && IsBlank(line[valueFirst].code)) ++valueFirst;
            key.hasValue = true;
            key.cutAtNul = Text(line, valueFirst, last, key.value);
            key.valuePlace = Place(OffsetOf(line, valueFirst));
        }
        key.cutAtNul = Text(line, first, nameLast, key.name) || key.cutAtNul;

        // Windows keeps a line whose name is empty ("=value") only when the key before it in
        // the section has a name, or when it is the section's first key.
        if (nameLast == first && previousKeyUnnamed_ == 1) return;
        previousKeyUnnamed_ = key.name.empty() ? 1 : 0;
        sections_.back().keys.push_back(std::move(key));
    }

    // The characters [first, last) as bytes of the code page, up to the first NUL. True when a
    // NUL ended them.
    bool Text(const std::vector<Char>& line, std::size_t first, std::size_t last,
              std::string& out) const {
        out.clear();
        for (std::size_t i = first; i < last; ++i) {
            std::uint32_t code = line[i].code;
            if (code == 0) return true;
            if (encoding_ != IniEncoding::Ansi) {
                out += AnsiOfUtf16Unit(codePage_, code);
            } else if (code & kPairFlag) {
                out += char(code >> 8 & 0xFF);
                out += char(code & 0xFF);
            } else {
                out += char(code);
            }
        }
        return false;
    }

    std::size_t OffsetOf(const std::vector<Char>& line, std::size_t index) const {
        return index < line.size() ? line[index].offset : lineEnd_;
    }

    IniPlace Place(std::size_t offset) const {
        IniPlace place;
        place.line = number_;
        // The bytes of a UTF-8 byte-order mark belong to the first line but are not counted.
        place.column = offset >= lineStart_ ? unsigned(offset - lineStart_ + 1) : 1;
        return place;
    }

    IniEncoding encoding_;
    int codePage_;
    std::vector<IniSection>& sections_;
    unsigned number_ = 0;
    std::size_t lineStart_ = 0;
    std::size_t lineEnd_ = 0;
    int previousKeyUnnamed_ = -1;  // -1: no key yet in the section
};

bool IsBlankByte(char byte) { return IsBlank(static_cast<unsigned char>(byte)); }

// A name asked for, without blanks at its ends.
std::string Trimmed(const char* text) {
    std::size_t first = 0, last = std::strlen(text);
    while (first < last && IsBlankByte(text[first])) ++first;
    while (last > first && IsBlankByte(text[last - 1])) --last;
    return std::string(text + first, last - first);
}

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Where each character of an ANSI text begins.
std::vector<std::size_t> CharacterStarts(const std::string& text, LeadByteTest isLeadByte) {
    std::vector<std::size_t> starts;
    starts.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        i += isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return starts;
}

}  // namespace

bool IniNamesEqual(const std::string& a, const std::string& b, int codePage) {
    if (a.size() != b.size()) return false;
    LeadByteTest isLeadByte = LeadByteTestOf(codePage);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

IniFile IniFile::Parse(const std::string& bytes, int codePage) {
    IniFile file;
    file.exists_ = true;
    file.codePage_ = codePage;
    std::size_t start = 0;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        file.encoding_ = IniEncoding::Utf16LittleEndian;
        start = 2;
    } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        file.encoding_ = IniEncoding::Utf16BigEndian;
        start = 2;
    } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        file.utf8Signature_ = true;  // read as text; only the columns leave it out
    }

    Parser parser(file.encoding_, codePage, file.sections_);
    CharReader reader(bytes, start, file.encoding_, codePage);
    std::size_t lineStart = file.utf8Signature_ ? 3 : start;
    std::vector<Char> line;
    unsigned number = 1;
    Char c;
    for (;;) {
        line.clear();
        bool more = false;
        while (reader.Next(c)) {
            if (c.code == '\r' || c.code == '\n') {
                more = true;
                break;
            }
            line.push_back(c);
        }
        std::size_t end = more ? c.offset : reader.Offset();
        parser.Line(line, number, lineStart, end);
        if (!more) break;
        Char next;
        if (c.code == '\r' && reader.Peek(next) && next.code == '\n') reader.Next(next);
        lineStart = reader.Offset();
        ++number;
    }
    return file;
}

const IniSection* IniFile::FindSection(const char* name) const {
    const std::string wanted = Trimmed(name ? name : "");
    for (const IniSection& section : sections_)
        if (IniNamesEqual(section.name, wanted, codePage_)) return &section;
    return nullptr;
}

const IniKey* IniFile::FindKey(const char* section, const char* key) const {
    const IniSection* found = FindSection(section);
    if (!found) return nullptr;
    const std::string wanted = Trimmed(key ? key : "");
    for (const IniKey& candidate : found->keys)
        if (IniNamesEqual(candidate.name, wanted, codePage_)) return &candidate;
    return nullptr;
}

IniAnswer IniFile::ProfileString(const char* section, const char* key,
                                    const char* defaultText, unsigned bufferSize) const {
    if (bufferSize == 0) return IniAnswer();
    // Blanks at the end of the default go, but never its first character.
    std::string fallback = defaultText ? defaultText : "";
    std::size_t keep = fallback.size();
    while (keep > 1 && fallback[keep - 1] == ' ') --keep;
    fallback.erase(keep);

    if (!exists_) {
        // A file that cannot be opened gives the default as it is, quotes and all.
        IniAnswer answer;
        answer.text = fallback.substr(0, bufferSize - 1);
        answer.cut = answer.text.size() < fallback.size();
        return answer;
    }
    if (!section) return SectionNames(bufferSize);
    if (!key) {
        // The list asks for the section by its exact name: blanks around it count here.
        for (const IniSection& candidate : sections_) {
            if (!IniNamesEqual(candidate.name, section, codePage_)) continue;
            IniAnswer names = KeyNames(candidate, bufferSize);
            if (!names.text.empty() && names.text[0] != '\0') return names;
            break;
        }
        return CopyEntry(fallback, bufferSize);
    }
    const IniKey* found = FindKey(section, key);
    return CopyEntry(found && found->hasValue ? found->value : fallback, bufferSize);
}

bool IniFile::AnswersWithoutQuotes(const std::string& value) const {
    if (value.size() < 2 || (value[0] != '"' && value[0] != '\'') || value.back() != value[0])
        return false;
    const std::vector<std::size_t> starts = CharacterStarts(
        value, LeadByteTestOf(encoding_ == IniEncoding::Ansi ? codePage_ : 1252));
    return starts.back() == value.size() - 1;
}

IniAnswer IniFile::CopyEntry(const std::string& value, unsigned bufferSize) const {
    IniAnswer answer;
    if (bufferSize < 2) {
        answer.cut = !value.empty();
        return answer;
    }
    // UTF-16 text became one byte per character; ANSI text may hold double-byte characters.
    const std::vector<std::size_t> starts = CharacterStarts(
        value, LeadByteTestOf(encoding_ == IniEncoding::Ansi ? codePage_ : 1252));
    const std::size_t count = starts.size();
    auto byteOf = [&](std::size_t character) {
        return character < count ? starts[character] : value.size();
    };

    // One pair of matching quotes around a value of two characters or more is taken off. The
    // closing quote goes by shortening the copy by one character, so when the value only just
    // fills the buffer, the character before the closing quote goes with it.
    const bool quoted = AnswersWithoutQuotes(value);
    const std::size_t first = quoted ? 1 : 0;
    const std::size_t rest = count - first;
    std::size_t copied = rest < bufferSize - 1 ? rest : bufferSize - 1;
    if (quoted && bufferSize >= rest) --copied;

    answer.text = value.substr(byteOf(first), byteOf(first + copied) - byteOf(first));
    // The ANSI buffer holds bufferSize - 1 bytes; a double-byte character is never split.
    if (answer.text.size() > bufferSize - 1) {
        std::size_t fit = first;
        while (fit < first + copied && byteOf(fit + 1) - byteOf(first) <= bufferSize - 1) ++fit;
        answer.text.erase(byteOf(fit) - byteOf(first));
    }
    answer.cut = answer.text.size() < value.size() - (quoted ? 2 : 0);
    return answer;
}

IniAnswer IniFile::SectionNames(unsigned bufferSize) const {
    IniAnswer answer;
    if (bufferSize < 2) return answer;
    std::size_t room = bufferSize - 1;
    for (const IniSection& section : sections_) {
        if (section.name.empty()) continue;  // neither the lines before the first section nor "[]"
        const std::size_t needed = section.name.size() + 1;
        if (needed >= room) {
            // The last name is cut to what fits, and the count leaves out its NUL.
            answer.text += section.name.substr(0, room - 1);
            answer.text.resize(bufferSize - 2);
            answer.cut = true;
            return answer;
        }
        answer.text += section.name;
        answer.text += '\0';
        room -= needed;
    }
    return answer;
}

IniAnswer IniFile::KeyNames(const IniSection& section, unsigned bufferSize) const {
    IniAnswer answer;
    std::size_t room = bufferSize;
    for (const IniKey& key : section.keys) {
        if (key.IsComment() || !key.hasValue) continue;
        if (room <= 2) {
            answer.cut = true;  // names are left that did not fit
            break;
        }
        const std::string name = key.name.substr(0, room - 2);
        answer.cut = answer.cut || name.size() < key.name.size();
        answer.text += name;
        answer.text += '\0';
        room -= name.size() + 1;
    }
    if (room <= 1) {
        // Too small for every name: the last one is cut and the count is the buffer less two.
        answer.text.resize(bufferSize - 2);
        answer.cut = true;
    }
    return answer;
}
