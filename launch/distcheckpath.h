// The installation checks: a path that must exist (optionally with a given size) and a drive
// that must have a given amount of free space (the detection kinds are in
// launch/detectionchecks.h). Each check keeps its text unexpanded and expands
// a copy every time it is tested, so the log always shows the text as the kit wrote it.
#ifndef LAUNCH_DISTCHECKPATH_H
#define LAUNCH_DISTCHECKPATH_H

#include <cstdint>
#include <string>

#include "launch/programfilesfolder.h"
#include "tokenize/simpletokenize.h"

// What the folder tokens of a check path stand for, given by the caller.
struct CheckFolders {
    FolderMacroValues kit;            // "$INSDIR$" and "$INSDIRLONG$"
    ProgramFilesCache* programFiles;  // "$PROGFILES$"; asked for only by a path that holds it
};

// The path a path check tests: its macro tokens replaced (dates from the clock, the folders
// given), then its environment references. 0 when the references cannot be expanded whole.
int ExpandCheckPath(const std::string& text, CheckFolders& folders, std::string& path);

// A version read on the machine that is below the minimum an entry asks for.
struct VersionShortfall {
    std::string found;    // as read: an MSI product's VersionString, a registry string or
                          // number (its decimal digits), a file version as four dotted parts
    const char* minimum = "";  // V of ";>=V", as written (in the check's own copy of it)
};

class DistCheck {
public:
    // The CheckEntryKind of the entry (launch/checkentry.h), in its order.
    enum Kind {
        kPathKind = 0,
        kDiskSpaceKind = 1,
        kMsiProductKind = 2,
        kRegistryKind = 3,
        kRegistry64Kind = 4,
        kFileVersionKind = 5
    };

    DistCheck(const std::string& text, int number, int kind);
    virtual ~DistCheck();
    DistCheck(const DistCheck&) = delete;
    DistCheck& operator=(const DistCheck&) = delete;

    // 1 when the check holds, 0 otherwise. Writes nothing to the log.
    virtual int Test();
    // Why the entry can never be found (it is malformed, as written or once expanded by the
    // last Test), or null.
    virtual const std::string* Fault() const { return nullptr; }
    // When the last Test did not find the entry because the version it read on the machine is
    // below the entry's minimum: that version and the minimum. Null otherwise (nothing was
    // read, or what was read is no version).
    virtual const VersionShortfall* Shortfall() const { return nullptr; }

    int KindOf() const { return kind_; }
    const std::string& Text() const { return text_; }
    int Number() const { return number_; }

protected:
    int kind_;          // a Kind; informative only, Test() decides
    std::string text_;  // as written in the list, without its number part or drive prefix
    int number_;        // file size in bytes or free megabytes; -1 when the entry gives none
};

// Found when the path (after macro and environment expansion) names an existing file or
// folder and, unless the number is -1, the file's size equals the number. The folders must
// outlive the check.
class PathCheck : public DistCheck {
public:
    PathCheck(const std::string& text, int number, CheckFolders& folders);
    int Test() override;

private:
    CheckFolders& folders_;
};

// Holds when the drive named by the text's first character has at least the number of
// megabytes free; an absent number (-1) asks for 4095 MB.
class DiskSpaceCheck : public DistCheck {
public:
    DiskSpaceCheck(const std::string& text, int number);
    int Test() override;

    // Whole megabytes free found by the last failing test that could read the drive; else 0.
    std::uint64_t FreeMegabytes() const { return freeMegabytes_; }

private:
    std::uint64_t freeMegabytes_ = 0;
};

// Expands environment references (%NAME%) as the system does, into at most 1000 bytes with the
// terminating NUL. 0 when the expansion fails or does not fit: a truncated path is never used.
int ExpandCheckEnvironment(const std::string& text, std::string& out);

#endif
