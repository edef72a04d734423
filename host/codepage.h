// What a reader of a kit's text files must know about an ANSI code page that it is told rather
// than asks the system for: which bytes open a double-byte character, and which byte a UTF-16
// character becomes. Code pages 932, 936, 949 and 950 are the double-byte ones; every other
// number is read as a single-byte code page.
#ifndef HOST_CODEPAGE_H
#define HOST_CODEPAGE_H

// 1 when the byte opens a double-byte character (IsDBCSLeadByte's answer), else 0.
typedef int (*LeadByteTest)(unsigned char byte);

// The lead-byte test of a code page; single-byte code pages get a test that is always 0.
LeadByteTest LeadByteTestOf(int codePage);

// The byte a UTF-16 code unit becomes in the code page, as WideCharToMultiByte writes it without
// best-fit mapping: ASCII stays, code page 1252 maps the rest of its characters, and any
// character the code page lacks (every non-ASCII one in the other code pages) becomes '?'.
char AnsiOfUtf16Unit(int codePage, unsigned unit);

#endif
