// Byte-string helpers shared by every module. Texts are std::string in the ANSI code page;
// positions are ints with -1 for "absent", as the rest of the program expects.
#ifndef HOST_TEXT_H
#define HOST_TEXT_H

#include <string>

// Position of the first occurrence of needle, comparing ASCII letters without case; -1 if absent.
int FindNoCase(const std::string& text, const std::string& needle);

// Removes every leading and/or trailing occurrence of one character.
void StripLeading(std::string& text, char c);
void StripTrailing(std::string& text, char c);
void StripBoth(std::string& text, char c);

// Upper-cases the ASCII letters a to z only; other bytes stay as they are.
void UpperAscii(std::string& text);

// True when text begins with prefix (exact bytes).
bool StartsWith(const std::string& text, const char* prefix);
// The same comparing ASCII letters without case, and whether the whole text is the word so.
bool StartsWithNoCase(const std::string& text, const char* prefix);
bool EqualsNoCase(const std::string& text, const char* word);

// The text as it stands within one line of the run log: every CR written as "<CR>" and every
// LF as "<LF>", other bytes as they are. Neither byte can be part of a Windows file or folder
// name, so the marks never hide a real name, and a kit value (a translation, an INI value, an
// argument, an environment variable) can never begin a line of its own in the log.
std::string OneLine(const std::string& text);

#endif
