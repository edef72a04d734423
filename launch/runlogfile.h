// How the run log's file is opened on each system: the C runtime's append mode beside the kit,
// and, in a folder that other users share (the temporary folder), the name itself and never
// what a link there points to.
#ifndef LAUNCH_RUNLOGFILE_H
#define LAUNCH_RUNLOGFILE_H

#include <cstdio>

// Opens the file for appending in text mode, creating it when missing; null on failure. The
// native build reads the name as a Windows path, "NUL:" included.
std::FILE* OpenAppending(const char* path);

// The same, except that a name that is a symbolic link or a junction is not opened (null), so
// the log never lands in the file a link names. The check and the open are one system call.
std::FILE* OpenAppendingUnlessLink(const char* path);

#endif
