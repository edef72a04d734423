// Reading a kit's file whole, for a checker that must never hang or fall over on what it is
// given: only a regular file is read (a folder, a FIFO or a device is refused without being
// read from, so nothing can block), and a file above the size limit is refused unread.
#ifndef KITCHECK_KITFILE_H
#define KITCHECK_KITFILE_H

#include <cstddef>
#include <string>

enum class KitFileStatus {
    Read,        // bytes hold the whole file
    Missing,     // nothing of that name
    NotAFile,    // a folder, a FIFO, a device or anything else that is not a regular file
    Unreadable,  // there, but it cannot be opened or read (permissions, a read error)
    TooLarge,    // a regular file of more than the limit
};

// Reads the file at path (a path of the machine kitcheck runs on) into bytes, which is left
// empty unless the status is Read.
KitFileStatus ReadKitFile(const std::string& path, std::size_t sizeLimit, std::string& bytes);

// The status in words, for messages: "missing", "not a regular file", ...
const char* KitFileStatusText(KitFileStatus status);

#endif
