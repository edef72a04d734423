// How the run log's file is opened on each system. The log may be written by an elevated or a
// SYSTEM run, beside a kit in a folder that others can write to or in a temporary folder that
// all users share, so the name is opened only as the file of that one name in that folder:
// never what a link there names, never a file that also has another name elsewhere, and never
// a file that the open itself would create at a link's target.
#ifndef LAUNCH_RUNLOGFILE_H
#define LAUNCH_RUNLOGFILE_H

#include <cstdio>

// Opens the file for appending in text mode, creating it when missing; others may read and
// write it meanwhile. Null on failure, with `refused` set when the name is there but is not a
// file of its own (a symbolic link, a dangling one included, a junction or mount point, a file
// of several hard links, or one that the system reaches under another path), and left false
// when the file merely cannot be opened or created (a folder that cannot be written). The
// native build reads the name as a Windows path.
std::FILE* OpenLogFile(const char* path, bool& refused);

#endif
