// What a name in the file system stands for, from the C runtime's file status query (stat).
// SETUP.EXE's path checks and its lookup files both ask through it, so a kit's files exist for
// one exactly when they exist for the other. The Windows form of the query reports a folder
// path ending in a backslash, a bare drive "C:" and wildcards as missing: kits rely on that.
#ifndef HOST_FILESTATUS_H
#define HOST_FILESTATUS_H

#include <cstdint>
#include <string>

// Whether anything (a file, a folder, a device) is found at the path (a path of the machine
// the program runs on), asked as a path check asks it; when it is and `size` is given, its
// size as a 32-bit signed value, which is what the kits' numbers were written for.
bool PathExists(const std::string& path, std::int32_t* size = nullptr);

enum class PathKind { Missing, File, Folder, Other };

// What the object at the path is, from the same query (kitcheck's question; SETUP.EXE only
// asks PathExists).
PathKind PathKindOf(const std::string& path);

#endif
