// Rules on the utility's lookup files: each file the kit holds is read as SETUP.EXE reads it
// (identity/lookupcheck), in the code page of its language.
#include <map>

#include "host/dllloader.h"
#include "identity/checksum.h"
#include "identity/lookupcheck.h"
#include "identity/packageinfo.h"
#include "kitcheck/kitfile.h"
#include "kitcheck/rules.h"

namespace {

// The language choice probes French, Spanish, German and Japanese.
bool IsProbed(int language) { return language == 1 || language == 3 || language == 2 || language == 6; }

// The banner's version text of the file's language, when the file's translation of it holds a
// line break: a log line of its own would begin there, and it could read like any other.
void LintVersionText(const LookupFileEntry& file, const KitExplanation& explanation,
                     FindingList& findings) {
    const auto version = explanation.versionTexts.find(LanguageCode(file.language));
    if (version == explanation.versionTexts.end() ||
        version->second.find_first_of("\r\n") == std::string::npos)
        return;
    const std::uint32_t key = TextKey(kPackageVersion);
    for (const LookupRecordEntry& record : file.check.records) {
        if (record.key != key) continue;
        findings.Add("KC220", file.hostPath, record.place.line, record.place.column,
                     "the translation of the version text holds a line break: " +
                         Quoted(record.translated),
                     "write the version text on one line", file.codePage);
        return;
    }
}

void LintLookupFile(const LookupFileEntry& file, const KitExplanation& explanation,
                    FindingList& findings) {
    if (file.kind == KitPathKind::Folder) {
        findings.Add("KC110", file.hostPath, 0, 0,
                     file.name + " is a folder: SETUP.EXE counts it as the " +
                         LanguageName(file.language) + " lookup file" +
                         (IsProbed(file.language) ? " when it chooses the language" : "") +
                         " and reads no text from it",
                     "remove the folder or rename it");
        return;
    }
    if (file.status != KitFileStatus::Read) {
        findings.Add("KC218", file.hostPath, 0, 0,
                     file.name + " could not be checked: " + KitFileStatusText(file.status),
                     "make it a readable text file");
        return;
    }
    const LookupFileCheck& check = file.check;
    if (!check.opened) {
        findings.Add("KC218", file.hostPath, 0, 0, file.name + " could not be opened",
                     "make it a readable text file");
        return;
    }
    if (!check.taken) {
        findings.Add("KC109", file.hostPath, check.fault.line, check.fault.column,
                     "SETUP.EXE rejects " + file.name + " whole: " + check.reason,
                     "fix the record there; one malformed record leaves every text untranslated");
        return;
    }
    LintVersionText(file, explanation, findings);
    if (check.endsInsideRecord)
        findings.Add("KC217", file.hostPath, check.unfinished.line, check.unfinished.column,
                     file.name + " ends inside a record, which SETUP.EXE drops",
                     "complete the record: two numbers and two quoted texts");
    std::map<std::string, const LookupRecordEntry*> first;
    for (const LookupRecordEntry& record : check.records) {
        auto inserted = first.emplace(record.source, &record);
        if (inserted.second) continue;
        findings.Add("KC216", file.hostPath, record.place.line, record.place.column,
                     "source text " + Quoted(record.source) + " is given again; the record at "
                     "line " + std::to_string(inserted.first->second->place.line) + " is the "
                     "one used",
                     "remove one of the two records", file.codePage);
    }
}

}  // namespace

void LintLookupFiles(const Kit&, const KitExplanation& explanation, FindingList& findings) {
    for (const LookupFileEntry& file : explanation.lookupFiles)
        LintLookupFile(file, explanation, findings);
}
