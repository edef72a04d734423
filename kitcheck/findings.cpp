// The rule table and the finding list.
#include "kitcheck/findings.h"

#include <algorithm>
#include <tuple>

const FindingRule kFindingRules[] = {
    {"KC101", Severity::Error, "no-category-section",
     "No section of the INI file is named after any category: every machine has nothing to do."},
    {"KC102", Severity::Error, "misspelt-category-section",
     "A section name equals a category once letter case, blanks and dashes are ignored, but no "
     "machine reads it."},
    {"KC103", Severity::Error, "windows-version-section",
     "A section is named after a Windows version that is no category; that Windows reads "
     "another section."},
    {"KC104", Severity::Error, "value-cut",
     "A value is longer than 1023 characters; SETUP.EXE reads its first 1023 only."},
    {"KC105", Severity::Error, "entry-gives-no-check",
     "A check list entry gives no check (\";12\", \"\\DRIVE_;12\")."},
    {"KC106", Severity::Error, "check-never-found",
     "A CheckPath check can never be found, so the package never counts as installed through it."},
    {"KC107", Severity::Error, "check-never-passes",
     "A FreeSpace check never passes, so nothing is ever launched."},
    {"KC108", Severity::Error, "truth-word-reads-opposite",
     "A truth value's word means the opposite of what SETUP.EXE reads in it."},
    {"KC109", Severity::Error, "lookup-file-rejected",
     "SETUP.EXE rejects a lookup file whole: its texts stay untranslated."},
    {"KC110", Severity::Error, "lookup-name-folder",
     "A folder is named like a lookup file: it counts as one in the language choice, and no "
     "text is read from it."},
    {"KC111", Severity::Error, "seal-mismatch",
     "The seal of the kit's utility does not match the kit's files: it launches nothing."},
    {"KC112", Severity::Error, "seal-damaged",
     "The seal block of the kit's utility is damaged: it launches nothing."},
    {"KC113", Severity::Error, "seal-unverifiable",
     "The kit's utility holds no seal block that can be read (the marker twice or cut off, no "
     "block, an oversized or unreadable file): whether its seal matches cannot be verified."},
    {"KC114", Severity::Error, "malformed-check-entry",
     "A \\MSI:, \\REG: or \\REG64: entry or a path with ;>=V is malformed (no product code, "
     "no registry path, a number that is no version), so it is never found."},
    {"KC201", Severity::Warning, "unknown-key",
     "SETUP.EXE never reads this key (or a line without '=')."},
    {"KC202", Severity::Warning, "duplicate-section",
     "A section is given twice; only the first counts."},
    {"KC203", Severity::Warning, "duplicate-key", "A key is given twice; only the first counts."},
    {"KC204", Severity::Warning, "number-not-a-number",
     "A check's number is not a whole number; it is read as atoi reads it."},
    {"KC205", Severity::Warning, "drive-entry-in-checkpath",
     "A disk space entry in CheckPath: enough free space makes the package count as installed."},
    {"KC206", Severity::Warning, "path-entry-in-freespace",
     "A path entry in FreeSpace: it passes only when that path exists."},
    {"KC207", Severity::Warning, "drive-text-ignored",
     "Characters after a disk space check's drive letter are ignored."},
    {"KC208", Severity::Warning, "not-a-token",
     "A $...$ word in a check path is no macro token and stays as written."},
    {"KC209", Severity::Warning, "command-unquoted-blank",
     "The Command's program path holds a blank and is not in quotes once Windows has read it."},
    {"KC210", Severity::Warning, "command-bare-name",
     "The Command names its program by a bare name: Windows looks in the kit folder first."},
    {"KC211", Severity::Warning, "command-macro-token",
     "The Command holds macro tokens, which are not expanded there."},
    {"KC212", Severity::Warning, "command-program-missing",
     "The Command names a program of the kit that the kit does not hold."},
    {"KC213", Severity::Warning, "debug-enabled",
     "EnableDebug is on: every run writes a log and shows the launched program."},
    {"KC214", Severity::Warning, "ini-encoding-mark",
     "The INI file begins with a byte-order mark or is UTF-16."},
    {"KC215", Severity::Warning, "ini-utf8-text",
     "The INI file holds UTF-8 text, which Windows reads in the ANSI code page."},
    {"KC216", Severity::Warning, "lookup-duplicate-source",
     "Two lookup records have the same source text; only the first is used."},
    {"KC217", Severity::Warning, "lookup-unfinished-record",
     "A lookup file ends inside a record, which is dropped."},
    {"KC218", Severity::Warning, "lookup-file-unreadable",
     "A lookup file could not be checked."},
    {"KC219", Severity::Warning, "seal-of-newer-version",
     "The kit's utility carries a seal of a version this kitcheck does not know."},
    {"KC220", Severity::Warning, "version-text-line-break",
     "A translation of the version text holds a line break, which would end the banner's line "
     "in the run log."},
    {"KC221", Severity::Warning, "command-drive-relative",
     "The Command names its program on no fixed drive or folder (\\Windows\\... or C:name): "
     "which program starts depends on where the kit was started from."},
    {"KC222", Severity::Warning, "check-relative-path",
     "A CheckPath or FreeSpace path is relative: it is tested in the folder SETUP.EXE "
     "inherits, not in the kit folder."},
    {"KC223", Severity::Warning, "uac-elevation-off",
     "Elevate=No where only the Privileged section launches: administrators under UAC get the "
     "Non-Privileged message instead."},
    {"KC224", Severity::Warning, "lookup-language-forced",
     "One lookup file alone forces its language on every machine, English ones included."},
    {"KC225", Severity::Warning, "lookup-utf8-text",
     "A lookup file's text is UTF-8, which SETUP.EXE reads in the ANSI code page."},
    {"KC301", Severity::Note, "category-without-section",
     "A category has no section: machines of that kind have nothing to do."},
    {"KC302", Severity::Note, "quoted-value",
     "A value stands in quotes, which Windows takes off."},
};

const std::size_t kFindingRuleCount = sizeof(kFindingRules) / sizeof(kFindingRules[0]);

const char* SeverityText(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        return "note";
    }
    return "note";
}

const FindingRule* FindRule(const std::string& code) {
    for (const FindingRule& rule : kFindingRules)
        if (code == rule.code) return &rule;
    return nullptr;
}

void FindingList::Add(const char* code, const std::string& file, unsigned line, unsigned column,
                      const std::string& message, const std::string& hint, int codePage) {
    Finding finding;
    finding.code = code;
    const FindingRule* rule = FindRule(code);
    finding.severity = rule ? rule->severity : Severity::Note;
    finding.file = file;
    finding.line = line;
    finding.column = line ? column : 0;
    finding.message = message;
    finding.hint = hint;
    finding.codePage = codePage;
    findings_.push_back(std::move(finding));
}

std::size_t FindingList::Count(Severity severity) const {
    return std::size_t(std::count_if(findings_.begin(), findings_.end(),
                                     [&](const Finding& f) { return f.severity == severity; }));
}

void FindingList::Sort() {
    std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.file, a.line, a.column, a.code) <
               std::tie(b.file, b.line, b.column, b.code);
    });
}
