/*
 * Path handling shared by both systems' file code. ResolveKitName walks a backslash-separated
 * relative path one name at a time, lists each folder with ListKitFolder, and extends the host
 * path with JoinKitPath, so a kit name is found whatever its letter case. IsReplacementLeftover
 * recognises the names that KitFileReplacement gives its new files.
 */
#include "kitcheck/kitfile.h"

#include <cctype>
#include <cstring>

#include "host/text.h"

namespace {

// The separators of a host path, the one written first; and whether the folder part of a path
// split at `slash` is a drive's root ("C:\"), which keeps its separator.
#ifdef _WIN32
const char kSeparators[] = "\\/";
bool IsDriveRoot(const std::string& path, std::size_t slash) { return slash == 2 && path[1] == ':'; }
#else
const char kSeparators[] = "/";
bool IsDriveRoot(const std::string&, std::size_t) { return false; }
#endif

// With equal lengths, finding one name at position 0 of the other makes the two equal apart from
// letter case.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && FindNoCase(a, b) == 0;
}

}  // namespace

bool ResolveKitName(const std::string& hostFolder, const std::string& relative,
                    std::string& hostPath, KitPathKind& kind) {
    std::string at = hostFolder;
    kind = KitPathKind::Folder;
    std::size_t begin = 0;
    // The <= also takes the last name, after the final backslash. An empty relative leaves
    // hostFolder as a Folder.
    while (begin <= relative.size()) {
        std::size_t end = relative.find('\\', begin);
        if (end == std::string::npos) end = relative.size();
        const std::string name = relative.substr(begin, end - begin);
        begin = end + 1;
        // Doubled or trailing backslashes and "." stay in the same folder. ".." never matches,
        // since listings leave it out.
        if (name.empty() || name == ".") continue;
        // A name that follows a non-folder, as in "A.TXT\B", fails.
        if (kind != KitPathKind::Folder) return false;
        std::vector<KitFolderEntry> entries;
        if (!ListKitFolder(at, entries)) return false;
        const KitFolderEntry* match = nullptr;
        for (const KitFolderEntry& entry : entries) {
            if (entry.name == name) {
                match = &entry;
                break;
            }
            // A case-insensitive match is held only until an exact match turns up.
            if (!match && SameName(entry.name, name)) match = &entry;
        }
        if (!match) return false;
        at = JoinKitPath(at, match->name);
        kind = match->kind;
    }
    hostPath = at;
    return true;
}

bool IsReplacementLeftover(const std::string& name, std::string& original) {
    const std::size_t mark = name.rfind(kReplacementMark);
    // mark >= 2 keeps at least one character of the original name after the leading '.' or '~'.
    if (name.size() < 2 || mark == std::string::npos || mark < 2) return false;
    const std::string suffix = name.substr(mark + std::strlen(kReplacementMark));
    bool fits = !suffix.empty();
    if (name[0] == '.') {  // mkostemp's six letters and digits
        fits = suffix.size() == 6;
        for (char c : suffix) fits = fits && std::isalnum(static_cast<unsigned char>(c));
    } else if (name[0] == '~') {  // the process number and the attempt, in decimal
        const std::size_t dash = suffix.find('-');
        // The dash needs digits on both sides, as in "1234-0"; a second dash fails the digit test.
        fits = dash != std::string::npos && dash > 0 && dash + 1 < suffix.size();
        for (std::size_t i = 0; i < suffix.size(); ++i)
            fits = fits && (i == dash || std::isdigit(static_cast<unsigned char>(suffix[i])));
    } else {
        fits = false;
    }
    // ".SETUP.EXE.kitcheck-a1B2c3" has mark 10, which gives "SETUP.EXE".
    if (fits) original = name.substr(1, mark - 1);
    return fits;
}

std::string JoinKitPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // A folder that already ends in a separator, such as "/", gets none added, giving "/A".
    return std::strchr(kSeparators, folder.back()) ? folder + name
                                                    : folder + kSeparators[0] + name;
}

void SplitKitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        // A root keeps its separator: "/A" gives "/", but "kit/A" gives "kit".
        folder = path.substr(0, slash == 0 || IsDriveRoot(path, slash) ? slash + 1 : slash);
        name = path.substr(slash + 1);
    }
}

const char* KitFileStatusText(KitFileStatus status) {
    switch (status) {
    case KitFileStatus::Read:
        return "read";
    case KitFileStatus::Missing:
        return "missing";
    case KitFileStatus::NotAFile:
        return "not a regular file";
    case KitFileStatus::Unreadable:
        return "cannot be read";
    case KitFileStatus::TooLarge:
        return "too large";
    case KitFileStatus::Link:
        return "a symbolic link";
    case KitFileStatus::HardLinked:
        return "a file with more than one hard link";
    }
    return "cannot be read";
}
