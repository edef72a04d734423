// Kit texts for the reports: bytes of a Windows code page turned into UTF-8, and escaped where
// they hold control characters.
#ifndef KITCHECK_TEXTCODEC_H
#define KITCHECK_TEXTCODEC_H

#include <string>

// The text of a code page in UTF-8. A byte or sequence the code page does not define becomes
// U+FFFD. Code page 65001 (and text that is ASCII alone) is taken as it is, made well-formed.
std::string CodePageToUtf8(const std::string& bytes, int codePage);

// Well-formed UTF-8: every byte that does not belong to a well-formed sequence becomes U+FFFD.
std::string WellFormedUtf8(const std::string& text);

// Whether the text holds bytes outside ASCII and all of them form well-formed UTF-8: text saved
// as UTF-8, which a reader of a single-byte code page takes byte by byte.
bool IsNonAsciiUtf8(const std::string& text);

// Control characters (below 0x20, and 0x7F) written as \t, \r, \n or \xNN; a backslash stays.
std::string EscapeControls(const std::string& text);

#endif
