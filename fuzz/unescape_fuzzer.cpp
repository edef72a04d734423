// Fuzz target for UnescapeText, the escape rules of lookup file texts. Without a double-byte
// code page it must undo an escaping of any byte string and agree with a plain reading of the
// escape table; with Shift-JIS lead bytes it must copy every double-byte character whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzzcheck.h"
#include "identity/lookupfile.h"

namespace {

// The byte an escape letter stands for, or -1 when the letter is not in the escape table.
int EscapedByte(char letter) {
    switch (letter) {
    case '\\': return '\\';
    case 'a': return 0x07;
    case 'b': return 0x08;
    case 'f': return 0x0C;
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case 't': return 0x09;
    case 'v': return 0x0B;
    case '?': return '?';
    case '"': return '"';
    case '\'': return '\'';
    default: return -1;
    }
}

std::string ReferenceUnescape(const std::string& text, bool dbcs) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (dbcs && ShiftJisLeadByte(byte)) {
            out += text.substr(i, 2);
            i += 2;
        } else if (byte == '\\' && i + 1 < text.size() && EscapedByte(text[i + 1]) >= 0) {
            out += char(EscapedByte(text[i + 1]));
            i += 2;
        } else {
            out += char(byte);
            i += 1;
        }
    }
    return out;
}

// Writes bytes the way a lookup file holds them; choice picks, byte by byte, whether a byte
// that may stand as itself is escaped anyway.
std::string Escaped(const std::string& text, const std::string& choice) {
    static const char letters[] = "\\abfnrtv?\"'";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool optional = c == '?' || c == '\'' || c == '\t' || (c >= 0x07 && c <= 0x0C);
        const bool forced = c == '\\' || c == '"' || c == '\n' || c == '\r';
        const bool wanted = optional && i < choice.size() && (choice[i] & 1);
        if (forced || wanted) {
            for (const char* l = letters; *l; ++l)
                if (EscapedByte(*l) == static_cast<unsigned char>(c)) {
                    out += '\\';
                    out += *l;
                    break;
                }
        } else {
            out += c;
        }
    }
    return out;
}

int LeadByteOff(unsigned char) { return 0; }
int LeadByteShiftJis(unsigned char byte) { return ShiftJisLeadByte(byte); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // No double-byte code page.
    std::string text = input;
    UnescapeText(text, LeadByteOff);
    FUZZ_CHECK(text.size() <= input.size());
    FUZZ_CHECK(text.size() >= (input.size() + 1) / 2);
    if (text != ReferenceUnescape(input, false)) {
        std::fprintf(stderr, "\"%s\" gave \"%s\"\n", Visible(input).c_str(), Visible(text).c_str());
        FUZZ_CHECK(text == ReferenceUnescape(input, false));
    }
    // Escaping then unescaping gives any byte string back.
    std::string roundTrip = Escaped(input, std::string(input.rbegin(), input.rend()));
    UnescapeText(roundTrip, LeadByteOff);
    FUZZ_CHECK(roundTrip == input);
    // A text without a backslash is left exactly as it is.
    if (input.find('\\') == std::string::npos) FUZZ_CHECK(text == input);

    // Shift-JIS: a double-byte character is copied whole, even when its second byte is a
    // backslash.
    std::string wide = input;
    UnescapeText(wide, LeadByteShiftJis);
    FUZZ_CHECK(wide.size() <= input.size());
    if (wide != ReferenceUnescape(input, true)) {
        std::fprintf(stderr, "DBCS \"%s\" gave \"%s\"\n", Visible(input).c_str(),
                     Visible(wide).c_str());
        FUZZ_CHECK(wide == ReferenceUnescape(input, true));
    }
    bool hasLead = false;
    for (unsigned char c : input) hasLead = hasLead || ShiftJisLeadByte(c);
    if (!hasLead) FUZZ_CHECK(wide == text);

    return 0;
}
