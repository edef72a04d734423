// Rules on the check lists, entry by entry, from the checks SETUP.EXE's parser made of them:
// entries that give no check, malformed detection entries, numbers that are none, checks that
// can never hold, entries of one kind in the other kind's key, drive texts, and $...$ words
// left after expansion.
#include <climits>
#include <cstring>

#include "host/text.h"
#include "kitcheck/keytable.h"
#include "kitcheck/rules.h"
#include "launch/kitformat.h"
#include "tokenize/datemacros.h"

namespace {

struct ListPlace {
    const Kit& kit;
    FindingList& findings;
    KitKeyIndex key;  // CheckPath or FreeSpace
    unsigned line;    // the key's line

    void Add(FindingCode code, const CheckEntry& entry, unsigned offset, const std::string& message,
             const std::string& hint) const {
        findings.Add(code, kit.iniPath, line, entry.column + offset, message, hint);
    }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number part of an entry (after its first ';'), when it is more than a plain whole
// number: what SETUP.EXE reads in it, in words. Empty when it is a number, or there is none.
std::string NumberProblem(const CheckEntry& entry, std::size_t& offset) {
    const std::string& stripped = entry.written;
    const std::size_t semicolon = stripped.find(';');
    if (semicolon == std::string::npos || semicolon + 1 == stripped.size()) return "";
    const std::string part = stripped.substr(semicolon + 1);
    offset = semicolon + 1;
    std::size_t at = part.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos) at = part.size();
    if (at < part.size() && (part[at] == '+' || part[at] == '-')) ++at;
    const std::size_t digits = at;
    while (at < part.size() && IsDigit(part[at])) ++at;
    const std::string read = std::to_string(entry.number);
    if (at == digits || at != part.size())
        return Quoted(part) + " is not a whole number: SETUP.EXE reads it as " + read;
    const bool negative = part.find('-') != std::string::npos;
    if ((entry.number == INT_MAX && part.substr(digits) != "2147483647") ||
        (entry.number == INT_MIN && negative && part.substr(digits) != "2147483648"))
        return Quoted(part) + " is out of range: SETUP.EXE reads it as " + read;
    return "";
}

// Why a path check can never be found, or empty.
std::string PathNeverFound(const CheckEntry& entry) {
    if (!entry.expanded)
        return "its path needs more than " + std::to_string(kExpansionLimit) +
               " bytes once expanded and is never tested";
    const std::string& path = entry.path;
    if (path.empty()) return "its path expands to nothing";
    if (path.find_first_of("*?") != std::string::npos)
        return "the C runtime reports a path with wildcards (* or ?) as missing";
    const bool driveRoot = path.size() == 3 && path[1] == ':' && path[2] == '\\';
    if (path.back() == '\\' && !driveRoot)
        return "the C runtime reports a folder path that ends in a backslash as missing";
    if (path.size() == 2 && path[1] == ':')
        return "the C runtime reports a bare drive (" + path + ") as missing";
    if (entry.number < -1) return "no file has a negative size";
    return "";
}

// Why a disk space check can never pass, or empty.
std::string DriveNeverPasses(const CheckEntry& entry) {
    if (entry.number < -1) return "a negative number other than -1 is never satisfied";
    if (!entry.driveText.empty() && entry.driveText[0] == '%') return "";  // a variable of its own
    if (!entry.driveLetter)
        return Quoted(entry.driveText.substr(0, 1)) + " is no drive letter (A-Z): the drive "
               "cannot be asked";
    return "";
}

void LintNeverHolds(const ListPlace& list, const CheckEntry& entry, const std::string& why) {
    if (why.empty()) return;
    if (list.key == kCheckPathKey)
        list.Add(FindingCode::KC106, entry, 0,
                 "check " + Quoted(entry.text) + " can never be found: " + why,
                 "write a path that can exist, or remove the entry");
    else
        list.Add(FindingCode::KC107, entry, 0,
                 "check " + Quoted(entry.text) + " never passes, so nothing is ever launched: " +
                     why,
                 "fix the entry, or remove it");
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && FindNoCase(a, b) == 0;
}

// What is wrong with a $...$ word that expansion left in a path.
std::string TokenProblem(const std::string& word) {
    if (EqualNoCase(word, "$PROGFILES$"))
        return "the Program Files folder is looked up for " + Quoted(word) +
               " but put in only for $PROGFILES$ in capitals";
    static const char* const kFolderTokens[] = {"$INSDIR$", "$INSDIRLONG$"};
    for (const char* token : kFolderTokens)
        if (EqualNoCase(word, token))
            return Quoted(word) + " is not replaced: letter case counts, write " + token;
    for (std::size_t i = 0; i < kFixedDateTokenCount; ++i) {
        const std::string token = kFixedDateTokens[i].token;
        if (token.back() == '$' && EqualNoCase(word, token))
            return Quoted(word) + " is not replaced: letter case counts, write " + token;
    }
    for (const OffsetDateLayout& layout : kOffsetDateLayouts) {
        const std::string name = std::string("$") + layout.name;
        if (word.size() > name.size() && FindNoCase(word, name) == 0)
            return Quoted(word) + " is no date token: an offset date is written like $" +
                   layout.name + "(+3)$ or $" + layout.name + "(-1)$";
    }
    return Quoted(word) + " is no macro token and stays as written";
}

// The $...$ words of an expanded path: a '$', then bytes up to the next '$' (no backslash or
// blank between), or a run of letters.
void LintTokens(const ListPlace& list, const CheckEntry& entry) {
    const std::string& path = entry.path;
    std::size_t at = 0;
    while ((at = path.find('$', at)) != std::string::npos) {
        std::size_t end = at + 1;
        while (end < path.size() && path[end] != '$' && path[end] != '\\' && path[end] != ' ')
            ++end;
        std::string word;
        if (end < path.size() && path[end] == '$') {
            word = path.substr(at, end - at + 1);
        } else {
            end = at + 1;
            while (end < path.size() &&
                   ((path[end] >= 'A' && path[end] <= 'Z') || (path[end] >= 'a' && path[end] <= 'z')))
                ++end;
            word = path.substr(at, end - at);
        }
        at = end;
        if (word.size() < 2 || word == "$$") continue;
        const std::size_t inEntry = entry.written.find(word);
        list.Add(FindingCode::KC208, entry, inEntry == std::string::npos ? 0 : unsigned(inEntry),
                 "in check " + Quoted(entry.text) + ", " + TokenProblem(word),
                 "write the token exactly as setup.ini(5) lists it (letter case counts)");
    }
}

// A path check that is not anchored: the C runtime reads it against the current folder,
// which SETUP.EXE inherits from whoever started it and does not set before its checks.
void LintAnchor(const ListPlace& list, const CheckEntry& entry) {
    const std::string& path = entry.path;
    // A reference to a variable the options do not describe may well be a full path; a $...$
    // word left in place has its own finding.
    if (path.empty() || path[0] == '%' || path[0] == '$') return;
    std::string where;
    switch (AnchorOf(path)) {
    case PathAnchor::Full: return;
    case PathAnchor::RootRelative: where = "on the current drive"; break;
    case PathAnchor::DriveRelative:
        where = "in the current folder of drive " + path.substr(0, 2);
        break;
    case PathAnchor::Relative: where = "in the current folder"; break;
    }
    list.Add(FindingCode::KC222, entry, 0,
             "check " + Quoted(entry.text) + " is tested " + where + ", which SETUP.EXE inherits "
             "from whoever started it, not in the kit folder",
             "anchor the path with $INSDIR$ (the kit folder) or write a full path");
}

bool IsDetection(const CheckEntry& entry) {
    return entry.kind != CheckEntryKind::Path && entry.kind != CheckEntryKind::DiskSpace;
}

// The path a path or file version check tests: whether it can ever be found and, when it can,
// what it is anchored to.
void LintFilePath(const ListPlace& list, const CheckEntry& entry) {
    const std::string neverFound = PathNeverFound(entry);
    LintNeverHolds(list, entry, neverFound);
    if (neverFound.empty()) LintAnchor(list, entry);
}

// An entry of the path kinds in FreeSpace, where a disk space check belongs; `passes` says
// when it passes.
void LintNotDiskSpace(const ListPlace& list, const CheckEntry& entry, const std::string& what,
                      const std::string& passes) {
    list.Add(FindingCode::KC206, entry, 0,
             what + " " + Quoted(entry.written) + " in " + Key(kFreeSpaceKey) +
                 ": it passes only when " + passes,
             "write a disk space check as \\DRIVE_X:;N, or move the entry to " +
                 std::string(Key(kCheckPathKey)));
}

void LintDetection(const ListPlace& list, const CheckEntry& entry) {
    if (!entry.fault.empty())
        list.Add(FindingCode::KC114, entry, entry.faultOffset,
                 "check " + Quoted(entry.text) + " is malformed and never found: " + entry.fault,
                 "write \\MSI:{ProductCode}, \\REG:ROOT\\Key\\Name, \\REG:ROOT\\Key\\ or "
                 "path;>=V as setup.ini(5) shows, V being 1 to 4 numbers separated by dots");
    if (list.key == kFreeSpaceKey)
        LintNotDiskSpace(list, entry, "entry", "what it looks for is found");
    if (entry.kind == CheckEntryKind::FileVersion && entry.fault.empty()) LintFilePath(list, entry);
    if (entry.expanded) LintTokens(list, entry);
}

void LintEntry(const ListPlace& list, const CheckEntry& entry) {
    if (!entry.givesCheck) {
        list.Add(FindingCode::KC105, entry, 0,
                 "entry " + Quoted(entry.written) + " of " + Key(list.key) + " gives no check",
                 "write a path or \\DRIVE_X:;N before the ';', or remove the entry");
        return;
    }
    if (IsDetection(entry)) {
        LintDetection(list, entry);
        return;
    }
    std::size_t offset = 0;
    const std::string problem = NumberProblem(entry, offset);
    if (!problem.empty())
        list.Add(FindingCode::KC204, entry, unsigned(offset), problem, "write the number in digits alone");

    if (entry.drive) {
        const std::string need =
            std::to_string(entry.number == -1 ? int(kDefaultFreeSpaceMegabytes) : entry.number);
        if (list.key == kCheckPathKey)
            list.Add(FindingCode::KC205, entry, 0,
                     "disk space entry " + Quoted(entry.written) + " in " + Key(kCheckPathKey) +
                         ": when drive " + entry.driveText.substr(0, 1) + " has " + need +
                         " MB free the package counts as installed and nothing is launched",
                     "move the entry to " + std::string(Key(kFreeSpaceKey)));
        LintNeverHolds(list, entry, DriveNeverPasses(entry));
        const std::string rest = entry.driveLetter ? entry.driveText.substr(1) : "";
        if (entry.driveLetter && !rest.empty() && rest != ":" && rest != ":\\")
            list.Add(FindingCode::KC207, entry, 0,
                     "only the drive letter of " + Quoted(entry.text) + " counts: drive " +
                         std::string(1, entry.driveLetter) + " is asked and " + Quoted(rest) +
                         " is ignored",
                     "write \\DRIVE_" + std::string(1, entry.driveLetter) + ":");
        return;
    }
    if (list.key == kFreeSpaceKey)
        LintNotDiskSpace(list, entry, "path entry",
                         Quoted(entry.path) + " exists" +
                             (entry.number >= 0 ? " with " + std::to_string(entry.number) + " bytes"
                                                : ""));
    LintFilePath(list, entry);
    if (entry.expanded) LintTokens(list, entry);
}

}  // namespace

PathAnchor AnchorOf(const std::string& path) {
    const auto separator = [&](std::size_t at) {
        return at < path.size() && (path[at] == '\\' || path[at] == '/');
    };
    if (separator(0)) return separator(1) ? PathAnchor::Full : PathAnchor::RootRelative;
    const char first = path.empty() ? '\0' : char(path[0] | 0x20);
    if (path.size() >= 2 && path[1] == ':' && first >= 'a' && first <= 'z')
        return separator(2) ? PathAnchor::Full : PathAnchor::DriveRelative;
    return PathAnchor::Relative;
}

namespace {

// The entries of one list in every category that has the key.
void LintLists(const Kit& kit, const KitExplanation& explanation, KitKeyIndex key,
               FindingList& findings) {
    for (const CategoryExplanation& category : explanation.categories) {
        const ReadValue& read = category.keys[key];
        if (!read.key) continue;
        const ListPlace list{kit, findings, key, read.key->valuePlace.line};
        for (const CheckEntry& entry :
             key == kCheckPathKey ? category.pathChecks : category.spaceChecks)
            LintEntry(list, entry);
    }
}

}  // namespace

void LintPathChecks(const Kit& kit, const KitExplanation& explanation, FindingList& findings) {
    LintLists(kit, explanation, kCheckPathKey, findings);
}

void LintSpaceChecks(const Kit& kit, const KitExplanation& explanation, FindingList& findings) {
    LintLists(kit, explanation, kFreeSpaceKey, findings);
}
