// Fuzz target for the lookup file loader: any bytes, read with no double-byte code page and
// with Shift-JIS lead bytes, must leave either a loaded table (at least one record, sorted by
// unsigned key, each key the text key of its source text, equal keys in file order) or an
// empty table that is not loaded; a comment line in front of them changes nothing. A file
// written from records drawn from the same input, with comments of any bytes wherever a
// comment may stand, must load back to exactly those records under both code pages.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzzcheck.h"
#include "host/platform.h"
#include "identity/componenttable.h"
#include "identity/lookupcheck.h"
#include "identity/lookupfile.h"
#include "identity/lookupstream.h"
#include "identity/translatorparser.h"

namespace {

struct Record {
    std::uint32_t key;
    std::uint32_t secondNumber;
    std::string source;
    std::string translated;
    bool operator==(const Record& other) const {
        return key == other.key && secondNumber == other.secondNumber &&
               source == other.source && translated == other.translated;
    }
};

// The text key computed bit by bit (CRC-32/BZIP2) over the bytes before the first NUL, apart
// from the table-driven engine the loader uses.
std::uint32_t ReferenceKey(const std::string& text) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : text) {
        if (byte == 0) break;
        crc ^= std::uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return ~crc;
}

// One scratch file per fuzzing process, rewritten for every input. It lives in memory where
// it can (/dev/shm): on ext4 every rewrite of a truncated file forces a write-back on close,
// which would cost milliseconds per input.
const std::string& ScratchPath() {
    static const std::string path = [] {
        std::string name = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        name += "/lookupfile-fuzz-XXXXXX";
        int fd = mkstemp(&name[0]);
        if (fd < 0) std::abort();
        close(fd);
        return name;
    }();
    return path;
}

struct ScratchRemover {
    ~ScratchRemover() { std::remove(ScratchPath().c_str()); }
};

void WriteScratch(const std::string& bytes) {
    std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);
}

std::vector<Record> RecordsOf(const ComponentTable& table) {
    std::vector<Record> records;
    for (std::size_t i = 0; i < table.Count(); ++i) {
        const TranslationRecord& r = table.At(i);
        records.push_back({r.key, r.secondNumber, r.source, r.translated});
    }
    return records;
}

// The records of the file in file order as the tokenizer delivers them, and whether the
// loader should take the file: it must end cleanly after at least one complete record.
bool RecordsInFileOrder(std::vector<Record>& records, LeadByteTest isLeadByte) {
    LookupStream input;
    FUZZ_CHECK(input.Open(ScratchPath()));
    LookupFileParser parser(isLeadByte);
    ParseResult result = parser.ReadToken(input);
    while (result == ParseResult::NumbersRead) {
        Record record{0, parser.SecondNumber(), {}, {}};
        if ((result = parser.ReadToken(input)) != ParseResult::TextRead) break;
        record.source = parser.TokenText();
        if ((result = parser.ReadToken(input)) != ParseResult::TextRead) break;
        record.translated = parser.TokenText();
        UnescapeText(record.source, isLeadByte);
        UnescapeText(record.translated, isLeadByte);
        record.key = ReferenceKey(record.source);
        records.push_back(record);
        result = parser.ReadToken(input);
    }
    return result == ParseResult::EndOfInput && !records.empty();
}

// Allocation failures driven by a bit pattern: call n fails when bit n % 8 is set.
unsigned g_failurePattern = 0;
unsigned g_allocationCalls = 0;
int PatternedAllocationFailure() { return (g_failurePattern >> (g_allocationCalls++ % 8)) & 1; }

int LeadByteOff(unsigned char) { return 0; }
int LeadByteShiftJis(unsigned char byte) { return ShiftJisLeadByte(byte); }

// Loads the scratch file and checks the table against the records in file order: it must be
// those records, less the ones refused memory, stably sorted by key, or empty and not loaded.
std::vector<Record> LoadAndCheck(const std::string& bytes, unsigned failurePattern,
                                 LeadByteTest isLeadByte) {
    std::vector<Record> fileOrder;
    const bool wellFormed = RecordsInFileOrder(fileOrder, isLeadByte);
    std::vector<Record> kept;
    for (std::size_t i = 0; i < fileOrder.size(); ++i)
        if (!((failurePattern >> (i % 8)) & 1)) kept.push_back(fileOrder[i]);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Record& a, const Record& b) { return a.key < b.key; });
    const bool expectLoaded = wellFormed && !kept.empty();

    ComponentTable table;
    g_failurePattern = failurePattern;
    g_allocationCalls = 0;
    const bool loaded = LoadLookupFile(table, ScratchPath(), isLeadByte);
    g_failurePattern = 0;
    FUZZ_CHECK(g_allocationCalls == fileOrder.size());  // one allocation per complete record

    FUZZ_CHECK(loaded == expectLoaded);
    FUZZ_CHECK(loaded == (table.Loaded() == 1));

    // The checker reads the file as the loader does: the same decision when no memory is
    // refused, the records in file order, and for a rejected file a place and a reason.
    const LookupFileCheck check = CheckLookupFile(ScratchPath(), isLeadByte);
    FUZZ_CHECK(check.opened);
    FUZZ_CHECK(check.records.size() == fileOrder.size());
    for (std::size_t i = 0; i < check.records.size(); ++i) {
        FUZZ_CHECK(check.records[i].source == fileOrder[i].source);
        FUZZ_CHECK(check.records[i].place.line >= 1 && check.records[i].place.column >= 1);
    }
    if (failurePattern == 0) FUZZ_CHECK(check.taken == loaded);
    FUZZ_CHECK(check.taken == (wellFormed && !fileOrder.empty()));
    if (!check.taken)
        FUZZ_CHECK(!check.reason.empty() && check.fault.line >= 1 && check.fault.column >= 1);
    if (!loaded) {
        FUZZ_CHECK(table.Count() == 0);
        FUZZ_CHECK(table.Capacity() == ComponentTable::kFirstCapacity);
        return {};
    }
    FUZZ_CHECK(table.Count() > 0);
    FUZZ_CHECK(table.Capacity() % ComponentTable::kFirstCapacity == 0);
    FUZZ_CHECK(table.Capacity() >= table.Count());

    // Every record needs four quotes in the file.
    const std::size_t quotes = std::size_t(std::count(bytes.begin(), bytes.end(), '"'));
    FUZZ_CHECK(table.Count() <= quotes / 4);

    const std::vector<Record> got = RecordsOf(table);
    std::size_t firstOfKey = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        FUZZ_CHECK(got[i].key == ReferenceKey(got[i].source));
        if (i > 0) FUZZ_CHECK(got[i - 1].key <= got[i].key);
        if (i == 0 || got[i - 1].key != got[i].key) firstOfKey = i;
        // A lookup answers the first record of its key.
        FUZZ_CHECK(table.Find(got[i].key) == &table.At(firstOfKey));
    }
    FUZZ_CHECK(kept == got);

    // A loaded table is never read again.
    std::remove(ScratchPath().c_str());
    FUZZ_CHECK(LoadLookupFile(table, ScratchPath(), isLeadByte));
    FUZZ_CHECK(table.Count() == got.size());
    WriteScratch(bytes);
    return got;
}

std::string HexNumber(std::uint32_t value, FuzzedDataProvider& in) {
    char digits[16];
    std::snprintf(digits, sizeof digits, in.ConsumeBool() ? "%x" : "%X", value);
    return std::string(in.ConsumeIntegralInRange<int>(0, 3), '0') + digits;
}

// Under a double-byte code page a text holds whole characters: a lead byte gets a trail byte
// from the Shift-JIS trail range (0x40-0x7E, 0x80-0xFC: never a quote, CR, LF or Ctrl+Z), and
// a lead byte with nothing after it becomes a plain letter.
std::string WholeCharacters(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!ShiftJisLeadByte(static_cast<unsigned char>(text[i]))) continue;
        if (i + 1 == text.size()) {
            text[i] = 'L';
            break;
        }
        const unsigned char trail = static_cast<unsigned char>(text[++i]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) text[i] = char(0x40 + trail % 0x3F);
    }
    return text;
}

// The text as a quoted lookup file text; with doubleByte its characters are written whole
// (a trail byte 0x5C stays a single byte, as the reader takes it).
std::string Quoted(const std::string& text, FuzzedDataProvider& in, bool doubleByte) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (doubleByte && ShiftJisLeadByte(static_cast<unsigned char>(c))) {
            out += text.substr(i++, 2);
            continue;
        }
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += in.ConsumeBool() ? "\\t" : "\t"; break;
        case '?': out += in.ConsumeBool() ? "\\?" : "?"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// A comment and its line end: a fixed one with a quote and a backslash, or one of bytes drawn
// from the input (anything but the line feed and Ctrl+Z, which would end the comment or the
// file), which ends in a Shift-JIS lead byte right before its line end when the input says so.
std::string Comment(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return ";\"a comment\\\" \r\n";
    std::string text = in.ConsumeRandomLengthString(24);
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == '\n' || c == '\x1A'; }),
               text.end());
    if (in.ConsumeBool()) text += '\x9E';
    return ";" + text + (in.ConsumeBool() ? "\r\n" : "\n");
}

std::string Separator(FuzzedDataProvider& in, bool commentAllowed, bool emptyAllowed) {
    static const char* const blanks[] = {" ", "\t", "\n", "\r\n", " \t \r\n\n"};
    std::string out = blanks[in.ConsumeIntegralInRange<int>(0, 4)];
    if (emptyAllowed && in.ConsumeBool()) out.clear();
    if (commentAllowed && in.ConsumeBool()) out += Comment(in);
    return out;
}

// Records drawn from the input, written as a lookup file, must come back exactly: read with no
// double-byte code page, or with Shift-JIS (the texts then hold whole characters, and the
// comments' lead bytes must neither reach a text nor take a line end with them).
void CheckWrittenRecords(const std::uint8_t* data, std::size_t size, bool shiftJis) {
    FuzzedDataProvider in(data, size);
    std::vector<Record> written;
    std::string file = in.ConsumeBool() ? Comment(in) : "";
    const int count = in.ConsumeIntegralInRange<int>(0, 80);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        Record record;
        record.secondNumber = in.ConsumeIntegral<std::uint32_t>();
        record.source = in.ConsumeRandomLengthString(40);
        record.translated = in.ConsumeRandomLengthString(40);
        // Ctrl+Z ends a text-mode file wherever it stands, so no text can hold it.
        std::replace(record.source.begin(), record.source.end(), '\x1A', 'Z');
        std::replace(record.translated.begin(), record.translated.end(), '\x1A', 'Z');
        if (shiftJis) {
            record.source = WholeCharacters(record.source);
            record.translated = WholeCharacters(record.translated);
        }
        record.key = ReferenceKey(record.source);
        file += Separator(in, true, i > 0) + HexNumber(in.ConsumeIntegral<std::uint32_t>(), in);
        file += Separator(in, false, false) + HexNumber(record.secondNumber, in);
        file += Separator(in, true, true) + Quoted(record.source, in, shiftJis);
        file += Separator(in, true, true) + Quoted(record.translated, in, shiftJis);
        written.push_back(record);
    }
    if (in.ConsumeBool()) file += "\r\n";
    if (in.ConsumeBool()) {
        std::string last = Comment(in);
        // Without its line end the file ends inside the comment.
        if (in.ConsumeBool()) last.erase(last.find_last_not_of("\r\n") + 1);
        file += last;
    }
    WriteScratch(file);

    ComponentTable table;
    const bool loaded =
        LoadLookupFile(table, ScratchPath(), shiftJis ? LeadByteShiftJis : LeadByteOff);
    FUZZ_CHECK(loaded == !written.empty());
    std::stable_sort(written.begin(), written.end(),
                     [](const Record& a, const Record& b) { return a.key < b.key; });
    FUZZ_CHECK(RecordsOf(table) == written);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reference key against the published check value of CRC-32/BZIP2.
    FUZZ_CHECK(ReferenceKey("123456789") == 0xFC891918u);
    ScratchPath();  // made first, so that it still exists when the remover runs at exit
    static ScratchRemover remover;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ResetPlatform();
    ThePlatform().allocationFails = PatternedAllocationFailure;
    WriteScratch(bytes);

    // No double-byte code page: every allocation granted, then some refused.
    const std::vector<Record> plain = LoadAndCheck(bytes, 0, LeadByteOff);
    LoadAndCheck(bytes, size > 0 ? data[size - 1] : 0, LeadByteOff);

    // Blanks in front of the first token change nothing. Enough of them push the input across
    // the end of the reader's first 4 KB block, with its first carriage return (if any) as the
    // block's last byte, where a CR LF pair is split between two reads.
    const std::size_t firstCr = bytes.find('\r');
    const std::size_t pad = firstCr < 4000 ? 4095 - firstCr : 4090 + (size > 0 ? data[0] % 6 : 0);
    const std::string padded = std::string(pad, ' ') + bytes;
    WriteScratch(padded);
    FUZZ_CHECK(LoadAndCheck(padded, 0, LeadByteOff) == plain);
    WriteScratch(bytes);

    // Shift-JIS: where no byte is a lead byte the result is the same as without it.
    const std::vector<Record> wide = LoadAndCheck(bytes, 0, LeadByteShiftJis);
    bool hasLead = false;
    for (unsigned char c : bytes) hasLead = hasLead || ShiftJisLeadByte(c);
    if (!hasLead) FUZZ_CHECK(wide == plain);

    // A comment line in front, in Shift-JIS and ending in a lead byte, changes nothing.
    const std::string commented = "; \x93\xFA\x96\x7B\x8C\xEA \x9E\r\n" + bytes;
    WriteScratch(commented);
    FUZZ_CHECK(LoadAndCheck(commented, 0, LeadByteShiftJis) == wide);
    WriteScratch(bytes);

    CheckWrittenRecords(data, size, false);
    CheckWrittenRecords(data, size, true);
    ResetPlatform();
    return 0;
}
