// Reading a kit's file whole, for a checker that must never hang or fall over on what it is
// given: only a regular file is read (a folder, a FIFO or a device is refused without being
// read from, so nothing can block), and a file above the size limit is refused unread.
#ifndef KITCHECK_KITFILE_H
#define KITCHECK_KITFILE_H

#include <cstddef>
#include <string>
#include <vector>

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

// What a name in a kit stands for, asked without opening it.
enum class KitPathKind { Missing, File, Folder, Other };
KitPathKind KitPathKindOf(const std::string& path);

struct KitFolderEntry {
    std::string name;
    KitPathKind kind = KitPathKind::Other;
};

// The entries of a folder ("." and ".." left out), in no particular order. False when the
// folder cannot be listed.
bool ListKitFolder(const std::string& folder, std::vector<KitFolderEntry>& entries);

// A path of the machine kitcheck runs on: folder, its separator ('/' or '\'), name.
std::string JoinKitPath(const std::string& folder, const std::string& name);

// A host path split at its last separator: the folder ("." when there is none) and the name.
void SplitKitPath(const std::string& path, std::string& folder, std::string& name);

// The path made absolute (from the current folder), for file URIs.
std::string AbsoluteKitPath(const std::string& path);

// What $INSDIR$ and $INSDIRLONG$ stand for when they are not given: on Windows the kit
// folder's own 8.3 and long forms (without a trailing backslash), elsewhere D:\KIT.
void DefaultKitFolders(const std::string& hostFolder, std::string& insdir,
                       std::string& insdirLong);

// True when the standard output is a terminal (the text report is then coloured).
bool OutputIsTerminal();

#endif
