// The files and folders of the field test's kits, by UTF-8 path.
#ifndef FIELDTEST_FILES_WIN32_H
#define FIELDTEST_FILES_WIN32_H

#include <string>

#include "host/windows_include.h"

bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
// The whole file; false when it cannot be read (bytes left empty).
bool ReadBytes(const std::string& path, std::string& bytes);
// Replaces the file with these bytes; false with the system's error in GetLastError.
bool WriteBytes(const std::string& path, const std::string& bytes);
bool MakeFolder(const std::string& path);
bool CopyOneFile(const std::string& from, const std::string& to);
// Removes a folder with everything in it; a junction is removed, never followed. Read-only
// attributes are taken off first. False when something is left.
bool DeleteTree(const std::string& path);
// The user's temporary folder, without the trailing backslash.
std::string TempFolder();
// The folder part of a path, without the trailing backslash.
std::string FolderOf(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);

#endif
