// Where the utility's own executable lies, short paths, free disk space and the current folder.
#ifndef HOST_DRIVEUTILS_H
#define HOST_DRIVEUTILS_H

#include <cstdint>
#include <string>

// The forms of the executable's folder, for GetProgramFolder's shortForm.
const int kLongFolder = 0;   // as the system reports the executable's path
const int kShortFolder = 1;  // in 8.3 form, where the volume has short names
// Whether a file name keeps its extension, for GetProgramFileName and FileNameOfPath.
const int kWithoutExtension = 0;
const int kWithExtension = 1;

// Folder of the executable file, ending in a backslash; in 8.3 form when shortForm is set.
void GetProgramFolder(std::string& out, int shortForm);
// The executable's file name without its folder; without its extension unless keepExtension.
void GetProgramFileName(std::string& out, int keepExtension);

// Appends a backslash unless the text already ends with one; an empty text stays empty.
void AddTrailingBackslash(std::string& path);
// Replaces the path by its short form; a path the system cannot shorten stays as it is.
void MakeShortPath(std::string& path);

// Free bytes of the drive named by the path's first character (a letter), capped at
// 0xFFFFFFFF. 1 on success; 0 with freeBytes 0 when the drive cannot be asked.
int GetDriveFreeBytes(const char* path, std::uint32_t& freeBytes);
// The same question answered in 64 bits, without the cap.
int GetDriveFreeBytes64(const char* path, std::uint64_t& freeBytes);

void SetCurrentFolder(const char* path);

// Pure path pieces behind the functions above.
std::string FolderOfPath(const std::string& path);                       // up to the last '\'
std::string FileNameOfPath(const std::string& path, int keepExtension);  // after the last '\'

#endif
