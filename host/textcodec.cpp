// The portable half of the text conversion: well-formed UTF-8 and escapes. The conversion
// from a code page is the system's (textcodec_posix.cpp: iconv; textcodec_win32.cpp:
// MultiByteToWideChar), through ConvertCodePage.
#include "host/textcodec.h"

#include <cstdint>
#include <cstdio>

// The system's conversion; false when it cannot convert the text at all.
bool ConvertCodePage(const std::string& bytes, int codePage, std::string& utf8);

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    const unsigned char first = static_cast<unsigned char>(text[at]);
    if (first < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char byte = static_cast<unsigned char>(text[at + k]);
        if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

// The code point of the well-formed sequence of `length` bytes at text[at].
std::uint32_t CodePointOf(const std::string& text, std::size_t at, std::size_t length) {
    static const unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t c = static_cast<unsigned char>(text[at]) & kLeadMask[length];
    for (std::size_t k = 1; k < length; ++k)
        c = c << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return c;
}

bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

bool IsNonAsciiUtf8(const std::string& text) {
    if (IsAscii(text)) return false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string WellFormedUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            out += kReplacement;
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::string CodePageToUtf8(const std::string& bytes, int codePage) {
    if (IsAscii(bytes)) return bytes;
    if (codePage == 65001) return WellFormedUtf8(bytes);
    std::string utf8;
    if (ConvertCodePage(bytes, codePage, utf8)) return WellFormedUtf8(utf8);
    // Byte by byte: what converts alone is kept, the rest replaced.
    std::string out;
    for (char byte : bytes) {
        std::string one;
        out += ConvertCodePage(std::string(1, byte), codePage, one) ? WellFormedUtf8(one)
                                                                   : std::string(kReplacement);
    }
    return out;
}

bool IsDisplayControl(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}


std::size_t Utf8CodePointAt(const std::string& text, std::size_t at, std::uint32_t& codePoint) {
    const std::size_t length = SequenceLength(text, at);
    codePoint = length ? CodePointOf(text, at, length) : static_cast<unsigned char>(text[at]);
    return length;
}

std::string EscapeControls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // A byte of no UTF-8 sequence is escaped too: 0x9B alone is CSI to some terminals.
        std::uint32_t c;
        const std::size_t length = Utf8CodePointAt(text, at, c);
        if (length && !IsDisplayControl(c)) {
            out.append(text, at, length);
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            char escape[12];
            std::snprintf(escape, sizeof escape, length > 1 ? "\\u%04X" : "\\x%02X", unsigned(c));
            out += escape;
        }
        at += length ? length : 1;
    }
    return out;
}

std::string HostTextShown(const std::string& text) { return EscapeControls(HostTextToUtf8(text)); }
