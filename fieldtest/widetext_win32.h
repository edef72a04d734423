// The field test keeps paths and texts in UTF-8 and speaks to Windows through its wide
// functions, so a kit folder, a user name or an unzipped folder outside the ANSI code page
// works as any other. Only what SETUP.EXE reads (its INI) is written in the ANSI code page.
#ifndef FIELDTEST_WIDETEXT_WIN32_H
#define FIELDTEST_WIDETEXT_WIN32_H

#include <string>

#include "host/windows_include.h"

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide);

// A UTF-8 text in the ANSI code page; false when a character has no form there.
bool ToAnsi(const std::string& utf8, std::string& ansi);
// An ANSI text (as SETUP.EXE logs it) in UTF-8.
std::string AnsiToUtf8(const std::string& ansi);

// A path as an ANSI program names it: its long form where the code page holds it, else its
// short (8.3) form; empty when neither can be had.
std::string AnsiPath(const std::string& utf8Path);

// The system's message for an error code, on one line: "5 (Access is denied.)".
std::string ErrorText(DWORD error);

#endif
