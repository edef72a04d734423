// kitcheck's access to a kit folder: a name found as Windows finds it (letter case ignored),
// what it stands for, the folder listed, and a file read whole, for a checker that must never
// hang or fall over on what it is given: only a regular file is read (a folder, a FIFO or a
// device is refused from what the system says of its name, before anything opens it, so
// nothing can block and no device sees an open), and a file above the size limit is refused
// unread. And replacing a file whole, so that what is written goes to that file alone and
// never to half of it.
#ifndef KITCHECK_KITFILE_H
#define KITCHECK_KITFILE_H

#include <cstddef>
#include <string>
#include <vector>

#include "host/filestatus.h"

enum class KitFileStatus {
    Read,        // bytes hold the whole file
    Missing,     // nothing of that name
    NotAFile,    // a folder, a FIFO, a device or anything else that is not a regular file
    Unreadable,  // there, but it cannot be opened or read (permissions, a read error)
    TooLarge,    // a regular file of more than the limit
    Link,        // a symbolic link (on Windows, any reparse point): ReadReplaceableKitFile only
    HardLinked,  // a file with more than one name: ReadReplaceableKitFile only
};

// Reads the file at path (a path of the machine kitcheck runs on) into bytes, which is left
// empty unless the status is Read.
KitFileStatus ReadKitFile(const std::string& path, std::size_t sizeLimit, std::string& bytes);

// The status in words, for messages: "missing", "not a regular file", ...
const char* KitFileStatusText(KitFileStatus status);

// What tells a file from every other on its machine, taken when it is read for replacement,
// with what its replacement keeps of it.
struct KitFileIdentity {
    unsigned long long volume = 0;  // the device (a volume serial number on Windows)
    unsigned long long index = 0;   // the inode (the file index on Windows)
    unsigned long attributes = 0;   // the mode bits (the file attributes on Windows)
    long owner = -1, group = -1;    // the owner and group (POSIX)
};

// Reads a file that is to be replaced (KitFileReplacement), as ReadKitFile reads it, but where
// the rule is that no link is followed: a symbolic link or other reparse point is refused
// without being opened, and so is a file with more than one hard link, since replacing one
// of its names would leave the others on the old bytes (and writing to it would change them
// all). The file's identity is taken from the open file.
KitFileStatus ReadReplaceableKitFile(const std::string& path, std::size_t sizeLimit,
                                     std::string& bytes, KitFileIdentity& identity);

// A whole new version of a file: written to a new file in the same folder, then renamed over
// the original, so that the original's name holds either its old bytes or all the new ones,
// and nothing else that shares or points to the original changes. The new file takes the
// original's mode (and, where the system allows it, its owner); its time is the time of
// writing. A replacement not committed removes its new file when it ends, unless abandoned,
// and also when kitcheck is ended meanwhile by SIGINT, SIGTERM or SIGHUP (on Windows, by
// Ctrl+C, Ctrl+Break or the console's closing). The new file is named after the original:
// ".SETUP.EXE.kitcheck-a1B2c3" on POSIX systems, "~SETUP.EXE.kitcheck-1234-0" on Windows.
const char kReplacementMark[] = ".kitcheck-";  // between the original's name and the suffix

// Whether a file name is that of a replacement's new file, of either system's naming: one that
// a replacement left where it never ended (a crash, a kill that no handler sees). `original`
// gets the name of the file it was to replace.
bool IsReplacementLeftover(const std::string& name, std::string& original);

class KitFileReplacement {
public:
    KitFileReplacement() = default;
    ~KitFileReplacement();
    KitFileReplacement(const KitFileReplacement&) = delete;
    KitFileReplacement& operator=(const KitFileReplacement&) = delete;

    // Creates the new file beside `path` under a name of its own.
    bool Begin(const std::string& path);
    bool Write(const char* data, std::size_t size);
    // Writes the new file through to the disk, gives it what it keeps of the original, makes
    // sure that `path` still names the file `original` describes, and renames the new file
    // over it.
    bool Commit(const KitFileIdentity& original);
    // Leaves the new file as it stands, as a crash would.
    void Abandon();
    const std::string& NewPath() const { return newPath_; }

private:
    void Close();
    std::string path_, newPath_;
    long long handle_ = -1;  // a descriptor, or a HANDLE's value
    bool keep_ = false;
};

// What a name in a kit stands for, asked without opening it: on POSIX systems the file status
// query SETUP.EXE asks (PathKindOf); on Windows the file's attributes, which also see a
// folder named with a trailing backslash.
using KitPathKind = PathKind;
KitPathKind KitPathKindOf(const std::string& path);

struct KitFolderEntry {
    std::string name;
    KitPathKind kind = KitPathKind::Other;
};

// The entries of a folder ("." and ".." left out), in no particular order. False when the
// folder cannot be listed.
bool ListKitFolder(const std::string& folder, std::vector<KitFolderEntry>& entries);

// A path relative to a host folder, written the Windows way (backslashes), matched name by name
// without regard to letter case, as Windows finds a kit's files (an exact match first). True,
// with its host path and kind, when it exists.
bool ResolveKitName(const std::string& hostFolder, const std::string& relative,
                    std::string& hostPath, KitPathKind& kind);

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
