// Rules on each category's Command: macro tokens (never expanded there), and the program it
// names, read as CreateProcessA reads a command line without an application name: a quoted
// program up to its closing quote, otherwise the text up to the first blank - and where that
// text holds blanks before the program's extension, Windows tries the shorter paths first.
#include "host/text.h"
#include "kitcheck/keytable.h"
#include "kitcheck/rules.h"

namespace {

struct CommandPlace {
    const Kit& kit;
    FindingList& findings;
    const CategoryExplanation& category;

    void Add(FindingCode code, const std::string& message, const std::string& hint) const {
        const ReadValue& command = category.keys[kCommandKey];
        findings.Add(code, kit.iniPath, command.key->valuePlace.line, command.valueColumn,
                     message, hint);
    }
};

// The first $...$ word of the command that reads like a token: '$', a letter, then no blank,
// backslash or '%' up to the next '$'.
std::string MacroWord(const std::string& command) {
    std::size_t at = 0;
    while ((at = command.find('$', at)) != std::string::npos) {
        const std::size_t end = command.find('$', at + 1);
        if (end == std::string::npos) break;
        const std::string word = command.substr(at, end - at + 1);
        const char first = word.size() > 2 ? word[1] : '\0';
        const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
        if (letter && word.find_first_of(" \\%") == std::string::npos) return word;
        at = end;
    }
    return "";
}

// Where a program's extension ends in an unquoted command: the first ".exe", ".com", ".bat" or
// ".cmd" followed by a blank or the end. npos when there is none.
std::size_t ProgramEnd(const std::string& command) {
    static const char* const kExtensions[] = {".exe", ".com", ".bat", ".cmd"};
    std::size_t best = std::string::npos;
    for (const char* extension : kExtensions) {
        std::size_t from = 0;
        for (;;) {
            const int at = FindNoCase(command.substr(from), extension);
            if (at < 0) break;
            const std::size_t end = from + std::size_t(at) + 4;
            if (end == command.size() || command[end] == ' ' || command[end] == '\t') {
                if (end < best) best = end;
                break;
            }
            from = end;
        }
    }
    return best;
}

// The kit holds a program of this relative name (Windows adds ".exe" to a name without an
// extension).
bool KitHolds(const Kit& kit, const std::string& relative) {
    std::string hostPath;
    KitPathKind kind;
    if (ResolveKitName(kit.folder, relative, hostPath, kind) && kind == KitPathKind::File)
        return true;
    const std::size_t slash = relative.rfind('\\');
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    return name.find('.') == std::string::npos &&
           ResolveKitName(kit.folder, relative + ".exe", hostPath, kind) &&
           kind == KitPathKind::File;
}

// The part of an absolute path below the kit folder (either form), or empty.
std::string BelowKitFolder(const Kit& kit, const std::string& path) {
    for (const std::string* folder : {&kit.machine.insdir, &kit.machine.insdirLong}) {
        const std::size_t length = folder->size();
        if (length && path.size() > length + 1 && FindNoCase(path, *folder + "\\") == 0)
            return path.substr(length + 1);
    }
    return "";
}

void LintProgram(const CommandPlace& place, const std::string& launched, bool valueQuoted) {
    const Kit& kit = place.kit;
    std::string program;
    if (launched[0] == '"') {
        const std::size_t close = launched.find('"', 1);
        program = launched.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        const std::size_t end = ProgramEnd(launched);
        const std::size_t blank = launched.find_first_of(" \t");
        if (end != std::string::npos && blank < end) {
            const std::string path = launched.substr(0, end);
            place.Add(FindingCode::KC209,
                      "the program path " + Quoted(path) + " holds a blank and is not in "
                      "quotes" + (valueQuoted ? " once Windows has taken off the value's quotes"
                                              : "") +
                          ": Windows may start " + Quoted(launched.substr(0, blank) + ".exe"),
                      valueQuoted ? "quote the program path inside the value: " +
                                        std::string(Key(kCommandKey)) + "=\"\"" + path + "\"" +
                                        launched.substr(end) + "\""
                                  : "put the program path in quotes: \"" + path + "\"");
            return;
        }
        program = launched.substr(0, blank);
    }
    // A variable the options do not know: the program is not known either.
    if (program.empty() || program.find('%') != std::string::npos) return;

    if (program.find_first_of("\\/:") == std::string::npos) {
        if (!KitHolds(kit, program))
            place.Add(FindingCode::KC210,
                      "the " + std::string(Key(kCommandKey)) +
                          " names its program by the bare name " + Quoted(program) +
                          ": Windows looks for it in the kit folder first, where anyone who can "
                          "write there can plant one",
                      "name it by a full path, for example %SystemRoot%\\System32\\" + program);
        return;
    }
    // SETUP.EXE starts its program from the kit folder: a path on the current drive is on the
    // kit's own stick, disc or share, and one in a drive's current folder is anyone's guess.
    const PathAnchor anchor = AnchorOf(program);
    if (anchor == PathAnchor::RootRelative || anchor == PathAnchor::DriveRelative) {
        place.Add(FindingCode::KC221,
                  "the " + std::string(Key(kCommandKey)) + " starts " + Quoted(program) +
                      (anchor == PathAnchor::RootRelative
                           ? " on the drive the kit was started from (with the kit on D:, "
                             "D:" + program + "), a program anyone who can write the kit's "
                             "medium can plant"
                           : " from the current folder of drive " + program.substr(0, 2) +
                                 ", which SETUP.EXE inherits from whoever started it"),
                  "name it by a full path (%SystemRoot%\\System32\\...), or a program of "
                  "the kit by its path below the kit folder, without a drive or a leading "
                  "backslash");
        return;
    }
    const std::string relative =
        anchor == PathAnchor::Full ? BelowKitFolder(kit, program) : program;
    if (!relative.empty() && !KitHolds(kit, relative))
        place.Add(FindingCode::KC212,
                  "the " + std::string(Key(kCommandKey)) + " starts " + Quoted(program) +
                      ", which the kit does not hold",
                  "add the program to the kit, or correct its path (relative to the kit folder)");
}

}  // namespace

void LintCommands(const Kit& kit, const KitExplanation& explanation, FindingList& findings) {
    for (const CategoryExplanation& category : explanation.categories) {
        const ReadValue& command = category.keys[kCommandKey];
        if (!command.key || command.value.empty()) continue;
        const CommandPlace place{kit, findings, category};
        const std::string word = MacroWord(command.value);
        if (!word.empty())
            place.Add(FindingCode::KC211,
                      "the " + std::string(Key(kCommandKey)) + " holds " + Quoted(word) +
                          ", which is not expanded there: the program receives it as written",
                      "use an environment reference (%NAME%) or a path relative to the kit");
        if (!category.expandOk || category.launched.empty()) continue;
        const bool valueQuoted = kit.ini.AnswersWithoutQuotes(command.key->value);
        LintProgram(place, category.launched, valueQuoted);
    }
}
