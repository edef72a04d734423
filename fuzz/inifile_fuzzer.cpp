// Fuzz target for the portable INI reader: any bytes must read into exactly the sections and
// keys - names, values, lines and columns - that a plain line-by-line reading of the same bytes
// finds, and every question must get the answer that reading gives. The same text written as
// UTF-16 (either byte order) must read the same with every column doubled, and bytes below
// 0x80 must read the same in a double-byte code page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzcheck.h"
#include "host/inifile.h"

namespace {

struct RefKey {
    std::string name, value;
    bool hasValue;
    unsigned line, column, valueColumn;
};

struct RefSection {
    std::string name;
    unsigned line, column, nameColumn;
    std::vector<RefKey> keys;
};

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' || c == 0x1A;
}

std::string BeforeNul(const std::string& text) { return text.substr(0, text.find('\0')); }

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string Trim(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && Blank(text[first])) ++first;
    while (last > first && Blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The reading written out plainly, one line at a time, for single-byte text.
std::vector<RefSection> ReadPlainly(const std::string& bytes) {
    std::vector<RefSection> sections(1, RefSection{"", 0, 0, 0, {}});
    const bool mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::size_t start = 0;
    for (unsigned number = 1;; ++number) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        const std::string line = bytes.substr(start, end == std::string::npos ? end : end - start);
        const std::size_t skipped = number == 1 && mark ? 3 : 0;
        auto column = [&](std::size_t index) {
            return index >= skipped ? unsigned(index - skipped + 1) : 1u;
        };
        std::size_t first = 0, last = line.size();
        while (first < last && Blank(line[first])) ++first;
        while (last > first && Blank(line[last - 1])) --last;
        const std::size_t close = line.rfind(']', last == 0 ? 0 : last - 1);
        if (first < last && line[first] == '[' && close != std::string::npos && close > first) {
            std::size_t nameFirst = first + 1;
            while (nameFirst < close && Blank(line[nameFirst])) ++nameFirst;
            const std::string inner = line.substr(first + 1, close - first - 1);
            sections.push_back({BeforeNul(Trim(inner)), number, column(first),
                                column(nameFirst < close ? nameFirst : first + 1), {}});
        } else if (first < last) {
            const std::size_t equals = line.find('=', first);
            RefKey key{"", "", false, number, column(first), 0};
            std::string rawName = line.substr(first, last - first);
            if (equals != std::string::npos && equals < last) {
                rawName = Trim(line.substr(first, equals - first));
                std::size_t valueFirst = equals + 1;
                while (valueFirst < last && Blank(line[valueFirst])) ++valueFirst;
                key.value = BeforeNul(line.substr(valueFirst, last - valueFirst));
                key.hasValue = true;
                key.valueColumn = column(valueFirst);
            }
            key.name = BeforeNul(rawName);
            std::vector<RefKey>& keys = sections.back().keys;
            const bool dropped = rawName.empty() && !keys.empty() && keys.back().name.empty();
            if (!dropped) keys.push_back(key);
        }
        if (end == std::string::npos) break;
        start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return sections;
}

// What the call answers for a section and key, from the plain reading.
std::string PlainAnswer(const std::vector<RefSection>& sections, const std::string& section,
                        const std::string& key, std::string fallback, unsigned size) {
    while (fallback.size() > 1 && fallback.back() == ' ') fallback.pop_back();
    std::string value = fallback;
    for (const RefSection& candidate : sections) {
        if (Upper(candidate.name) != Upper(Trim(section))) continue;
        for (const RefKey& entry : candidate.keys) {
            if (Upper(entry.name) != Upper(Trim(key))) continue;
            if (entry.hasValue) value = entry.value;
            break;
        }
        break;
    }
    if (size < 2) return "";
    const bool quoted =
        value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
    const std::string body = quoted ? value.substr(1) : value;
    std::string copy = body.substr(0, size - 1);
    if (quoted && size >= body.size()) copy.pop_back();
    return copy;
}

// The reader's sections against the plain reading; columns multiplied for UTF-16.
void CheckSameLayout(const IniFile& file, const std::vector<RefSection>& expected,
                     unsigned columnWidth) {
    auto column = [&](unsigned plain) { return plain ? (plain - 1) * columnWidth + 1 : 0; };
    const std::vector<IniSection>& sections = file.Sections();
    FUZZ_CHECK(sections.size() == expected.size());
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const IniSection& got = sections[s];
        const RefSection& want = expected[s];
        FUZZ_CHECK(got.hasHeader == (s > 0));
        FUZZ_CHECK(got.name == want.name);
        FUZZ_CHECK(got.place.line == want.line && got.place.column == column(want.column));
        FUZZ_CHECK(got.namePlace.column == column(want.nameColumn));
        FUZZ_CHECK(got.keys.size() == want.keys.size());
        for (std::size_t k = 0; k < got.keys.size(); ++k) {
            const IniKey& key = got.keys[k];
            const RefKey& plain = want.keys[k];
            if (key.name != plain.name || key.value != plain.value) {
                std::fprintf(stderr, "key %s=%s, plainly %s=%s\n", Visible(key.name).c_str(),
                             Visible(key.value).c_str(), Visible(plain.name).c_str(),
                             Visible(plain.value).c_str());
            }
            FUZZ_CHECK(key.name == plain.name && key.value == plain.value);
            FUZZ_CHECK(key.hasValue == plain.hasValue);
            FUZZ_CHECK(key.place.line == plain.line && key.place.column == column(plain.column));
            FUZZ_CHECK(key.valuePlace.column == column(plain.valueColumn));
        }
    }
}

std::string Utf16(const std::string& ascii, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) {
        bytes += littleEndian ? c : '\0';
        bytes += littleEndian ? '\0' : c;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A file that begins with a UTF-16 byte-order mark is another reading; the metamorphic
    // checks below cover it.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) return 0;

    const IniFile file = IniFile::Parse(bytes, 1252);
    const std::vector<RefSection> plain = ReadPlainly(bytes);
    CheckSameLayout(file, plain, 1);

    // Every key of the plain reading, asked as written, in capitals, with blanks around and
    // in buffers of several sizes; and a key that is not there.
    // (At most 200 keys are asked about: each question scans the whole plain reading.)
    const unsigned sizes[] = {kIniValueBufferSize, 1 + unsigned(size % 17), 2};
    const std::string defaults[] = {"\"fallback\"  ", "   ", BeforeNul(bytes.substr(0, size % 9))};
    unsigned asked = 0;
    for (const RefSection& section : plain) {
        for (const RefKey& key : section.keys) {
            if (++asked > 200) break;
            const std::string& fallback = defaults[asked % 3];
            for (unsigned bufferSize : sizes) {
                const std::string names[][2] = {{section.name, key.name},
                                                {Upper(section.name), " " + Upper(key.name) + "\t"}};
                for (const auto& name : names) {
                    const IniAnswer answer = file.ProfileString(name[0].c_str(), name[1].c_str(),
                                                                fallback.c_str(), bufferSize);
                    const std::string want =
                        PlainAnswer(plain, name[0], name[1], fallback, bufferSize);
                    if (answer.text != want)
                        std::fprintf(stderr, "[%s] %s (%u): \"%s\", plainly \"%s\"\n",
                                     Visible(name[0]).c_str(), Visible(name[1]).c_str(),
                                     bufferSize, Visible(answer.text).c_str(),
                                     Visible(want).c_str());
                    FUZZ_CHECK(answer.text == want);
                }
            }
            FUZZ_CHECK(file.ProfileString(section.name.c_str(), "\x01missing", fallback.c_str()).text ==
                       PlainAnswer(plain, section.name, "\x01missing", fallback, kIniValueBufferSize));
        }
    }

    // The list of sections, when it fits: the named sections in file order.
    std::string names;
    for (const RefSection& section : plain)
        if (!section.name.empty()) names += section.name + '\0';
    const IniAnswer list = file.ProfileString(nullptr, nullptr, "", kIniValueBufferSize);
    if (names.size() < kIniValueBufferSize - 1) FUZZ_CHECK(list.text == names && !list.cut);
    else FUZZ_CHECK(list.cut && list.text.size() == kIniValueBufferSize - 2);

    bool ascii = true;
    for (unsigned char byte : bytes) ascii = ascii && byte < 0x80;
    if (ascii) {
        CheckSameLayout(IniFile::Parse(bytes, 932), plain, 1);
        CheckSameLayout(IniFile::Parse(Utf16(bytes, true), 1252), plain, 2);
        CheckSameLayout(IniFile::Parse(Utf16(bytes, false), 1252), plain, 2);
    }
    return 0;
}
