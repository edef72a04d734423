// The lookup file checker: SETUP.EXE's record loop (ReadLookupRecords) run on an input that
// knows where every byte it hands out stands, with a sink that follows the tokens. Places are
// those of the file's bytes: the text mode turns CR LF into LF, and the LF then stands where
// the CR stood, so no column before a line end moves.
#include "identity/lookupcheck.h"

#include <cstdio>

#include "identity/lookupfile.h"
#include "identity/lookupstream.h"
#include "identity/translatorparser.h"

namespace {

// A file's bytes already read, handed out as LookupStream hands out the file's (the Windows
// text mode's rules applied by the same TextModeByte).
class TextModeBytes {
public:
    explicit TextModeBytes(const std::string& bytes) : bytes_(bytes) {}
    int Get() {
        return TextModeByte(
            ended_,
            [this] { return next_ < bytes_.size() ? static_cast<unsigned char>(bytes_[next_++]) : EOF; },
            [this] { --next_; });
    }
    bool AtEnd() const { return ended_ || next_ == bytes_.size(); }
    bool Failed() const { return false; }

private:
    const std::string& bytes_;
    std::size_t next_ = 0;
    bool ended_ = false;
};

// A byte source (a LookupStream or TextModeBytes) that keeps the place of the byte it handed
// out last and of the first byte of the token being read (past blanks, line breaks and
// comments), with its own push-back.
template <class Source>
class PlacedInput {
public:
    explicit PlacedInput(Source& stream) : stream_(stream) {}

    int Get() {
        int byte = pushed_;
        pushed_ = EOF;
        if (byte == EOF) byte = stream_.Get();
        last_ = next_;
        if (byte == EOF) return EOF;
        lastByte_ = byte;
        if (byte == '\n') {
            ++next_.line;
            next_.column = 1;
        } else {
            ++next_.column;
        }
        Scan(byte);
        return byte;
    }
    void Unget(int byte) {
        pushed_ = byte;
        next_ = last_;
    }
    bool AtEnd() const { return pushed_ == EOF && stream_.AtEnd(); }
    bool Failed() const { return stream_.Failed(); }

    LookupPlace Last() const { return last_; }
    int LastByte() const { return lastByte_; }
    LookupPlace Next() const { return next_; }
    // Where the token read since the last MarkTokenEnd began, and whether one began.
    LookupPlace TokenStart() const { return tokenStart_; }
    bool TokenBegun() const { return scan_ == kFound; }
    void MarkTokenEnd() { scan_ = kLooking; }

private:
    // Between tokens the grammar passes over blanks, line breaks and ';' comments (to the line
    // feed); the first other byte begins the token.
    void Scan(int byte) {
        if (scan_ == kFound) return;
        if (scan_ == kInComment) {
            if (byte == '\n') scan_ = kLooking;
            return;
        }
        if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n') return;
        if (byte == ';') {
            scan_ = kInComment;
            return;
        }
        tokenStart_ = last_;
        scan_ = kFound;
    }

    Source& stream_;
    int pushed_ = EOF;
    int lastByte_ = EOF;
    LookupPlace last_;
    LookupPlace next_{1, 1};
    LookupPlace tokenStart_{1, 1};
    enum { kLooking, kInComment, kFound } scan_ = kLooking;
};

std::string ByteInWords(int byte) {
    char text[16];
    if (byte == '\n') return "a line break";
    if (byte >= 0x21 && byte <= 0x7E)
        std::snprintf(text, sizeof text, "'%c'", char(byte));
    else if (byte == ' ')
        return "a blank";
    else
        std::snprintf(text, sizeof text, "byte 0x%02X", unsigned(byte) & 0xFF);
    return text;
}

// Why the tokenizer refused a byte, from the state it met the byte in.
std::string FaultReason(int state, int byte) {
    switch (state) {
    case kBetweenTokens:
    case kLineBetweenTokens:
        return "expected a hexadecimal number, a quoted text or a ';' comment, found " +
               ByteInWords(byte);
    case kEndFirstNumber:
    case kBetweenNumbers:
    case kLineBetweenNumbers:
        if (byte == ';') return "a ';' between the two numbers of a record";
        return "expected the record's second number (hexadecimal digits), found " +
               ByteInWords(byte);
    case kTextOpen:
    case kTextByte:
        return "a raw line break inside a text (write \\n for a line feed)";
    case kEscape:
        if (byte == '\n' || byte == '\r') return "a line break right after a backslash in a text";
        return "\\" + std::string(1, char(byte)) +
               " is no escape: a backslash in a text is followed by one of \\ a b f n r t v ? "
               "\" ' x or a digit";
    default:
        return "unexpected " + ByteInWords(byte);
    }
}

// Follows the tokens of the record loop: notes where each record begins and the first token
// of the wrong kind.
template <class Input>
struct CheckSink {
    CheckSink(Input& input, const LookupFileParser& parser, LookupFileCheck& check)
        : input(input), parser(parser), check(check) {}

    Input& input;
    const LookupFileParser& parser;
    LookupFileCheck& check;
    enum Expect { kNumbers, kSource, kTranslated } expect = kNumbers;
    LookupPlace recordStart;

    void Fault(LookupPlace place, const std::string& reason) {
        if (!check.reason.empty()) return;
        check.fault = place;
        check.reason = reason;
    }

    void Token(ParseResult result) {
        const LookupPlace start = input.TokenStart();
        const bool begun = input.TokenBegun();
        input.MarkTokenEnd();
        switch (result) {
        case ParseResult::NumbersRead:
            if (expect == kNumbers) {
                recordStart = start;
                expect = kSource;
            } else {
                Fault(start, expect == kSource ? "a number where the record's source text belongs"
                                               : "a number where the record's translated text "
                                                 "belongs");
            }
            break;
        case ParseResult::TextRead:
            if (expect == kNumbers)
                Fault(start, "a text where a record's first number belongs");
            else
                expect = expect == kSource ? kTranslated : kNumbers;
            break;
        case ParseResult::ParseError:
            if (input.Failed())
                Fault(input.Last(), "the file could not be read to its end");
            else
                Fault(input.Last(), FaultReason(parser.FaultState(), input.LastByte()));
            break;
        case ParseResult::EndOfInput:
            if (expect != kNumbers || begun) {
                check.endsInsideRecord = true;
                check.unfinished = expect == kNumbers ? start : recordStart;
            }
            break;
        case ParseResult::Continue:
            break;
        }
    }

    void Record(std::unique_ptr<TranslationRecord> record) {
        if (!record) return;
        LookupRecordEntry entry;
        entry.source = std::move(record->source);
        entry.translated = std::move(record->translated);
        entry.key = record->key;
        entry.place = recordStart;
        check.records.push_back(std::move(entry));
    }
};

// The record loop on an opened source.
template <class Source>
LookupFileCheck CheckOpened(Source& source, LeadByteTest isLeadByte) {
    LookupFileCheck check;
    check.opened = true;
    PlacedInput<Source> input(source);
    LookupFileParser parser(isLeadByte);
    CheckSink<PlacedInput<Source>> sink(input, parser, check);
    const ParseResult result = ReadLookupRecords(input, parser, isLeadByte, sink);
    check.taken = LookupFileTaken(result, check.records.size());
    if (!check.taken && check.reason.empty()) {
        check.fault = check.endsInsideRecord ? check.unfinished : input.Next();
        check.reason = check.endsInsideRecord ? "the file ends inside its first record"
                                              : "the file holds no record";
    }
    return check;
}

}  // namespace

LookupFileCheck CheckLookupFile(const std::string& path, LeadByteTest isLeadByte) {
    LookupStream stream;
    if (!stream.Open(path)) return LookupFileCheck();
    return CheckOpened(stream, isLeadByte);
}

LookupFileCheck CheckLookupBytes(const std::string& bytes, LeadByteTest isLeadByte) {
    TextModeBytes source(bytes);
    return CheckOpened(source, isLeadByte);
}
