// Byte-string helpers: ASCII-only case handling, so that the bytes of a double-byte code page
// are never touched by a case conversion.
#include "host/text.h"

#include <cstring>

namespace {
char UpperOf(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
}  // namespace

int FindNoCase(const std::string& text, const std::string& needle) {
    // A needle longer than the text can never match. An empty needle matches at once: the loop
    // starts at 0, i equals the needle's size of 0, and the answer is 0.
    if (needle.size() > text.size()) return -1;
    for (std::size_t start = 0; start + needle.size() <= text.size(); ++start) {
        std::size_t i = 0;
        while (i < needle.size() && UpperOf(text[start + i]) == UpperOf(needle[i])) ++i;
        if (i == needle.size()) return int(start);
    }
    return -1;
}

void StripLeading(std::string& text, char c) {
    std::size_t first = text.find_first_not_of(c);
    // npos means every byte is c, so the whole text goes: "xxx" becomes "".
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void StripTrailing(std::string& text, char c) {
    std::size_t last = text.find_last_not_of(c);
    // npos means nothing but c, and erasing from 0 clears the text. Otherwise the text is cut just
    // past the last other byte.
    text.erase(last == std::string::npos ? 0 : last + 1);
}

void StripBoth(std::string& text, char c) {
    StripTrailing(text, c);
    StripLeading(text, c);
}

void UpperAscii(std::string& text) {
    for (char& c : text) c = UpperOf(c);
}

bool StartsWith(const std::string& text, const char* prefix) {
    // A text shorter than the prefix compares its whole rest against the prefix, which differs, so
    // the answer is false.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    // The loop ends at the prefix's NUL, so an empty prefix is always true. Running past the
    // text's end fails.
    for (; prefix[i]; ++i)
        if (i >= text.size() || UpperOf(text[i]) != UpperOf(prefix[i])) return false;
    return true;
}

bool EqualsNoCase(const std::string& text, const char* word) {
    // Equal lengths plus a whole-prefix match mean the entire text is the word.
    return text.size() == std::strlen(word) && StartsWithNoCase(text, word);
}

std::string OneLine(const std::string& text) {
    std::string line;
    // Only a lower bound: each CR or LF grows by three more bytes.
    line.reserve(text.size());
    for (char c : text) {
        if (c == '\r')
            line += "<CR>";
        else if (c == '\n')
            line += "<LF>";
        else
            line += c;
    }
    return line;
}
