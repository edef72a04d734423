// Texts for reports: bytes of a Windows code page turned into UTF-8, and escaped where they
// hold control characters (kitcheck's and the field test's reports).
#ifndef HOST_TEXTCODEC_H
#define HOST_TEXTCODEC_H

#include <cstddef>
#include <cstdint>
#include <string>

// The text of a code page in UTF-8. A byte or sequence the code page does not define becomes
// U+FFFD. Code page 65001 (and text that is ASCII alone) is taken as it is, made well-formed.
std::string CodePageToUtf8(const std::string& bytes, int codePage);

// Well-formed UTF-8: every byte that does not belong to a well-formed sequence becomes U+FFFD.
std::string WellFormedUtf8(const std::string& text);

// Whether the text holds bytes outside ASCII and all of them form well-formed UTF-8: text saved
// as UTF-8, which a reader of a single-byte code page takes byte by byte.
bool IsNonAsciiUtf8(const std::string& text);

// Whether a code point changes how a terminal or an editor shows the text around it: C0 and C1
// controls (ESC and CSI begin terminal sequences), DEL, and the bidirectional marks, embeddings,
// overrides and isolates, which reorder what follows them on the line (U+202E shows
// "exe.txt" as "txt.exe"), and the Unicode line and paragraph separators.
bool IsDisplayControl(std::uint32_t codePoint);

// The length of the well-formed UTF-8 sequence at text[at] with its code point, or 0 with the
// byte's value as the code point.
std::size_t Utf8CodePointAt(const std::string& text, std::size_t at, std::uint32_t& codePoint);

// UTF-8 text with everything that could change how a terminal or editor shows the line
// escaped: C0 controls and DEL as \t, \r, \n or \xNN, C1 controls and the bidirectional and
// line separator controls (U+202E...) as \uNNNN, a byte of no UTF-8 sequence as \xNN. A
// backslash stays.
std::string EscapeControls(const std::string& text);

// A path or a text of the machine the program runs on (a file name, an option's value) in UTF-8:
// its bytes made well-formed on POSIX systems, converted from the ANSI code page on Windows.
std::string HostTextToUtf8(const std::string& text);

// HostTextToUtf8, escaped: what the text report prints of a host path or text.
std::string HostTextShown(const std::string& text);

#endif
