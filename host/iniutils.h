// Values of the launch INI file and the one truth test used for its yes/no keys.
#ifndef HOST_INIUTILS_H
#define HOST_INIUTILS_H

#include <string>

// The buffer ReadIniString hands GetPrivateProfileStringA, in bytes: a value holds at most 1023
// characters, and a longer one is cut to its first 1023.
const unsigned kIniValueBufferSize = 1024;

// Reads one value (or, with a null section or key, the list of section or key names joined by
// line feeds). The result always holds a usable text: the value, or the default when the value
// is missing or empty. Returns the count of characters the platform placed in the buffer.
unsigned ReadIniString(const char* section, const char* key, const char* defaultText,
                       const char* iniPath, std::string& result);

// 1 for texts that begin, after trimming blanks then tabs and upper-casing, with 1, Y, TRUE or ON.
int IsIniTrue(const std::string& text);

#endif
