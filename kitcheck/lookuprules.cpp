// Rules on the utility's lookup files: each file the kit holds is read as SETUP.EXE reads it
// (identity/lookupcheck), in the code page of its language.
#include <map>

#include "host/dllloader.h"
#include "identity/checksum.h"
#include "identity/lookupcheck.h"
#include "identity/packageinfo.h"
#include "identity/translator.h"
#include "kitcheck/kitfile.h"
#include "kitcheck/rules.h"
#include "host/textcodec.h"

namespace {

// The language choice probes these (ForcedLanguage).
bool IsProbed(int language) {
    for (int probed : kProbedLanguages)
        if (language == probed) return true;
    return false;
}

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
        findings.Add(FindingCode::KC220, file.hostPath, record.place.line, record.place.column,
                     "the translation of the version text holds a line break: " +
                         Quoted(record.translated),
                     "write the version text on one line", file.codePage);
        return;
    }
}


// A file saved as UTF-8 by an editor that defaults to it: SETUP.EXE takes its bytes in the
// ANSI code page, so "für" shows as "fÃ¼r". Only a file whose every text outside ASCII is
// well-formed UTF-8 counts; a text in the code page itself (0xFC for "ü") is not.
void LintUtf8Texts(const LookupFileEntry& file, const std::string& versionText,
                   FindingList& findings) {
    if (file.codePage == 65001) return;
    const LookupRecordEntry* first = nullptr;
    const LookupRecordEntry* version = nullptr;
    const std::uint32_t versionKey = TextKey(kPackageVersion);
    for (const LookupRecordEntry& record : file.check.records) {
        for (const std::string* text : {&record.source, &record.translated}) {
            bool ascii = true;
            for (char c : *text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            if (ascii) continue;
            if (!IsNonAsciiUtf8(*text)) return;  // text in the code page: not a UTF-8 file
            if (!first) first = &record;
            if (record.key == versionKey && !version) version = &record;
        }
    }
    if (!first) return;
    const std::string codePage = std::to_string(file.codePage);
    std::string shows;
    const LookupRecordEntry& shown = version ? *version : *first;
    if (version)
        shows = "the banner's version text reads " + Quoted(CodePageToUtf8(versionText, file.codePage)) +
                " in place of " + Quoted(WellFormedUtf8(version->translated));
    else
        shows = Quoted(WellFormedUtf8(shown.translated)) + " reads " +
                Quoted(CodePageToUtf8(shown.translated, file.codePage));
    findings.Add(FindingCode::KC225, file.hostPath, shown.place.line, shown.place.column,
                 file.name + " is saved as UTF-8, but SETUP.EXE reads it in code page " + codePage +
                     ": " + shows,
                 "save the file in code page " + codePage + " (ANSI), not as UTF-8", 65001);
}


void LintLookupFile(const LookupFileEntry& file, const KitExplanation& explanation,
                    FindingList& findings) {
    if (file.kind == KitPathKind::Folder) {
        findings.Add(FindingCode::KC110, file.hostPath, 0, 0,
                     file.name + " is a folder: SETUP.EXE counts it as the " +
                         LanguageName(file.language) + " lookup file" +
                         (IsProbed(file.language) ? " when it chooses the language" : "") +
                         " and reads no text from it",
                     "remove the folder or rename it");
        return;
    }
    if (file.status != KitFileStatus::Read) {
        findings.Add(FindingCode::KC218, file.hostPath, 0, 0,
                     file.name + " could not be checked: " + KitFileStatusText(file.status),
                     "make it a readable text file");
        return;
    }
    const LookupFileCheck& check = file.check;
    if (!check.opened) {
        findings.Add(FindingCode::KC218, file.hostPath, 0, 0, file.name + " could not be opened",
                     "make it a readable text file");
        return;
    }
    if (!check.taken) {
        findings.Add(FindingCode::KC109, file.hostPath, check.fault.line, check.fault.column,
                     "SETUP.EXE rejects " + file.name + " whole: " + check.reason,
                     "fix the record there; one malformed record leaves every text untranslated");
        return;
    }
    LintVersionText(file, explanation, findings);
    if (check.endsInsideRecord)
        findings.Add(FindingCode::KC217, file.hostPath, check.unfinished.line, check.unfinished.column,
                     file.name + " ends inside a record, which SETUP.EXE drops",
                     "complete the record: two numbers and two quoted texts");
    std::map<std::string, const LookupRecordEntry*> first;
    for (const LookupRecordEntry& record : check.records) {
        auto inserted = first.emplace(record.source, &record);
        if (inserted.second) continue;
        findings.Add(FindingCode::KC216, file.hostPath, record.place.line, record.place.column,
                     "source text " + Quoted(record.source) + " is given again; the record at "
                     "line " + std::to_string(inserted.first->second->place.line) + " is the "
                     "one used",
                     "remove one of the two records", file.codePage);
    }
    const auto version = explanation.versionTexts.find(LanguageCode(file.language));
    LintUtf8Texts(file,
                  version != explanation.versionTexts.end() ? version->second : kPackageVersion,
                  findings);
}

// A kit that ships one of the probed languages alone (a German file, say, meant for German
// machines) forces it on every machine, before the user's locale is asked.
void LintForcedLanguage(const KitExplanation& explanation, FindingList& findings) {
    if (explanation.forcedLanguage < 0) return;
    for (const LookupFileEntry& file : explanation.lookupFiles) {
        if (file.language != explanation.forcedLanguage) continue;
        const std::string language = LanguageName(file.language);
        findings.Add(FindingCode::KC224, file.hostPath, 0, 0,
                     file.name + " is the only one of the FR, ES, DE and JP lookup files: "
                     "SETUP.EXE shows its " + language + " texts on every machine, English "
                     "and other locales included, and never asks the user's locale",
                     "ship a second of those languages (the locale then decides, English "
                     "machines stay English), or keep it if every user reads " + language);
        return;
    }
}

}  // namespace

void LintLookupFiles(const Kit&, const KitExplanation& explanation, FindingList& findings) {
    for (const LookupFileEntry& file : explanation.lookupFiles)
        LintLookupFile(file, explanation, findings);
    LintForcedLanguage(explanation, findings);
}
