// Where the utility's own executable lies, the user's temporary folder, short paths, free disk
// space and the current folder. The program names files through the ANSI calls, so the
// folders it finds are given in the ANSI code page, in the form that code page can name.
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

// The kit: the executable's folder and base name, found once for the whole run. On the NT
// family the module path comes in UTF-16 too, converted without best-fit look-alikes:
// - a path the code page can hold: the names the ANSI calls give (GetProgramFolder, both
//   forms, and GetProgramFileName without extension);
// - else the 8.3 form names the folder, in shortFolder and longFolder alike, and the base
//   name comes from the long file name where the code page can hold it, else from the 8.3 one;
// - else, where even the 8.3 form cannot be named (a volume without short names), the names
//   hold the code page's default character, which no file name holds, and ansiName is 0.
// Where the system has no UTF-16 module path (the Windows 95 family) or makes no exact
// conversion (before Windows 2000, a UTF-8 code page), the ANSI calls give the names.
struct KitLocation {
    std::string shortFolder;  // the executable's folder in 8.3 form, ending in a backslash
    std::string longFolder;   // the same folder as the system reports it, ending in a backslash
    std::string baseName;     // the executable's file name without folder and extension
    int ansiName = 1;         // 0 when the code page can name neither form of the path
};
KitLocation FindKitLocation();

// The user's temporary folder, ending in a backslash: GetTempPathW's, in 8.3 form when the
// code page cannot name the long one, where the system has it; else GetTempPathA's. Empty when
// the code page can name neither form, or the system gives no folder.
std::string TemporaryFolder();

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

// The path with a drive made by SUBST or DefineDosDevice replaced by the folder it stands for
// (through the platform seam), as often as that folder lies on such a drive again; any other
// path as it is. An elevated process does not see such drives of the user's.
std::string SubstitutedPath(std::string path);
// The path by its UNC name where it lies on a mapped network drive, once SubstitutedPath has
// taken its SUBST drive away (through the platform seam); any other path as it is.
std::string UniversalPath(const std::string& path);

// Pure path pieces behind the functions above.
std::string FolderOfPath(const std::string& path);                       // up to the last '\'
std::string FileNameOfPath(const std::string& path, int keepExtension);  // after the last '\'

#endif
