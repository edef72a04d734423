// The JSON report: the values used, the explanation per category, the debug and lookup file
// facts, the utility's seal and the findings, kit texts converted from their code page to UTF-8.
#include "host/dllloader.h"
#include "host/jsonwriter.h"
#include "kitcheck/keytable.h"
#include "kitcheck/report.h"
#include "host/textcodec.h"

namespace {

// The members by kind of one group's keys, in the kit format's order: a truth value, the word a
// choice reads as, a text as written.
void WriteKeyMembers(JsonWriter& json, KeyGroup group, const SectionValues& values,
                     int codePage) {
    // KeyEntries fills count with the table's length and returns its first entry, so members come
    // out in the order the table lists the keys.
    std::size_t count = 0;
    const KeyEntry* entries = KeyEntries(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const KeyEntry& entry = entries[i];
        // Only the asked group's entries whose JSON form is ByKind are written here; a key with
        // any other form is left to the caller.
        if (entry.group != group || entry.json != KeyForm::ByKind) continue;
        const KitKey& key = kKitKeys[entry.key];
        const ReadValue& read = values[entry.key];
        json.Key(entry.member);
        // A truth value becomes a JSON boolean, with any nonzero read counting as true. A choice
        // is the word its read index selects in the key's word list. Anything else is the text as
        // read, converted from the INI code page.
        if (key.kind == KeyValueKind::Truth)
            json.Bool(read.truth != 0);
        else if (key.kind == KeyValueKind::Choice)
            json.String(key.words[read.word]);
        else
            json.String(CodePageToUtf8(read.value, codePage));
    }
}

// Writes one array under name, with an object for each entry that gives a check; the entries that
// give none are listed under ignored_entries by WriteCategory instead.
void WriteChecks(JsonWriter& json, const char* name, const std::vector<CheckEntry>& entries,
                 int codePage) {
    json.Key(name).BeginArray();
    for (const CheckEntry& entry : entries) {
        if (!entry.givesCheck) continue;
        json.BeginObject();
        json.Member("text", CodePageToUtf8(entry.text, codePage));
        json.Member("kind", CheckEntryKindName(entry.kind));
        // A drive entry reports its letter as a one-character string, or null when it has no
        // letter. Any other entry reports its expanded path, or null when the expansion did not
        // fit.
        if (entry.drive) {
            json.Key("drive");
            if (entry.driveLetter)
                json.String(std::string(1, entry.driveLetter));
            else
                json.Null();
        } else {
            json.Key("expanded");
            if (entry.expanded)
                json.String(CodePageToUtf8(entry.path, codePage));
            else
                json.Null();
        }
        // The number is written unchanged, so -1, which the text report shows as no number given
        // or any size, appears here as -1.
        json.Key("number").Number(entry.number);
        // Minimum and malformed belong only to detection entries, which are neither path nor drive
        // checks. Each is null when empty, and the minimum is written without code-page
        // conversion.
        if (entry.kind != CheckEntryKind::Path && !entry.drive) {
            json.Key("minimum");
            if (entry.minimum.empty())
                json.Null();
            else
                json.String(entry.minimum);
            json.Key("malformed");
            if (entry.fault.empty())
                json.Null();
            else
                json.String(CodePageToUtf8(entry.fault, codePage));
        }
        json.EndObject();
    }
    json.EndArray();
}

// One object per category: whether its section exists, the command and its expansion, the other
// category keys, the message box, both check lists, the entries that gave no check and the exit
// codes under /Q.
void WriteCategory(JsonWriter& json, const CategoryExplanation& category, int codePage) {
    json.BeginObject();
    json.Member("name", category.name);
    json.Key("section_found").Bool(category.section != nullptr);
    // The command member's name comes from the key table, and the expanded member reuses it with
    // _expanded appended, so renaming it in the table renames both.
    const std::string& command = category.keys[kCommandKey].value;
    const char* commandMember = KeyEntryOf(kCommandKey).member;
    json.Key(commandMember);
    if (command.empty())
        json.Null();
    else
        json.String(CodePageToUtf8(command, codePage));
    json.Key(std::string(commandMember) + "_expanded");
    // The expansion is null both when there is no command and when expansion failed; only the
    // command member beside it tells the two cases apart.
    if (command.empty() || !category.expandOk)
        json.Null();
    else
        json.String(CodePageToUtf8(category.launched, codePage));
    WriteKeyMembers(json, KeyGroup::Category, category.keys, codePage);
    json.Key("message");
    const std::string& message = category.keys[kMessageTextKey].value;
    // An empty message text means no message box and is written as null rather than an object; the
    // title written is shownTitle, the one the box shows.
    if (message.empty()) {
        json.Null();
    } else {
        json.BeginObject();
        json.Member(KeyEntryOf(kMessageTitleKey).member,
                    CodePageToUtf8(category.shownTitle, codePage));
        json.Member(KeyEntryOf(kMessageTextKey).member, CodePageToUtf8(message, codePage));
        json.EndObject();
    }
    WriteChecks(json, KeyEntryOf(kCheckPathKey).member, category.pathChecks, codePage);
    WriteChecks(json, KeyEntryOf(kFreeSpaceKey).member, category.spaceChecks, codePage);
    json.Key("ignored_entries").BeginArray();
    // Entries that give no check are gathered from both lists, path checks first, each as its
    // written text.
    for (const auto* list : {&category.pathChecks, &category.spaceChecks})
        for (const CheckEntry& entry : *list)
            if (!entry.givesCheck) json.String(CodePageToUtf8(entry.written, codePage));
    json.EndArray();
    // The exit code of each outcome with /Q: a number, or "program" (the launched program's
    // own) or "start error" (the error of a launch that failed).
    json.Key("quiet_exit_codes").BeginArray();
    for (const QuietExit& exit : category.quietExits) {
        json.BeginObject();
        json.Member("outcome", exit.outcome);
        json.Key("code");
        // The two sentinel codes are tested before the plain number, so they are never written as
        // numbers.
        if (exit.code == kOwnExitCode)
            json.String("program");
        else if (exit.code == kStartError)
            json.String("start error");
        else
            json.Number(exit.code);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace

// Serves both this report and the SARIF run's seal property. The executable and detail are written
// as held, while the names of the sealed files and mismatches are converted from the INI code
// page.
void WriteSealObject(JsonWriter& json, const KitReport& report) {
    const KitSealReport& seal = report.seal;
    const int codePage = report.kit.iniCodePage;  // of the kit's file names
    json.BeginObject();
    json.Key("executable");
    if (seal.state == KitSealState::NoExecutable)
        json.Null();
    else
        json.String(seal.executable);
    json.Member("state", KitSealStateName(seal.state));
    json.Key("detail");
    if (seal.detail.empty())
        json.Null();
    else
        json.String(seal.detail);
    json.Key("signed").Bool(seal.isSigned);
    json.Key("sealed_now").Bool(seal.sealedNow);
    json.Key("files").BeginArray();
    for (const SealFile& file : seal.files) {
        json.BeginObject();
        json.Member("name", CodePageToUtf8(file.name, codePage));
        json.Key("size").Number(static_cast<long long>(file.size));
        json.Member("sha256", Sha256Hex(file.digest));
        json.EndObject();
    }
    json.EndArray();
    json.Key("matches");
    // Matches is decided only for a sealed utility: true when there are no mismatches. In every
    // other state it is null, not false.
    if (seal.state == KitSealState::Sealed)
        json.Bool(seal.mismatches.empty());
    else
        json.Null();
    json.Key("mismatches").BeginArray();
    for (const SealMismatch& mismatch : seal.mismatches) {
        json.BeginObject();
        json.Member("file", CodePageToUtf8(mismatch.file, codePage));
        json.Member("reason", SealMismatchText(mismatch.reason));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Writes the whole report as one object, in this order: paths and values used, categories, debug,
// UAC, lookup, seal, findings. The folder, INI, utility and environment values are written as
// held.
void WriteJsonReport(const KitReport& report, std::ostream& out) {
    const Kit& kit = report.kit;
    const KitExplanation& explanation = report.explanation;
    const int codePage = kit.iniCodePage;
    JsonWriter json(out);
    json.BeginObject();
    json.Member("kit", kit.folder);
    json.Member("ini", kit.iniPath);
    json.Member("utility", kit.utility);
    json.Member("date", DateText(kit.machine.now));
    json.Key("folders").BeginObject();
    json.Member("progfiles", kit.options.progfiles);
    json.Member("insdir", kit.machine.insdir);
    json.Member("insdir_long", kit.machine.insdirLong);
    json.EndObject();
    json.Key("codepage").Number(codePage);
    json.Key("environment").BeginObject();
    for (const auto& variable : kit.machine.environment) json.Member(variable.first, variable.second);
    json.EndObject();

    json.Key("categories").BeginArray();
    for (const CategoryExplanation& category : explanation.categories)
        WriteCategory(json, category, codePage);
    json.EndArray();

    json.Key("debug").BeginObject();
    WriteKeyMembers(json, KeyGroup::RunLog, explanation.control, codePage);
    json.Member("log", explanation.logPath);
    json.Member("log_place", explanation.logPlace);
    json.EndObject();

    json.Key("uac").BeginObject();
    WriteKeyMembers(json, KeyGroup::Uac, explanation.control, codePage);
    json.Key("prompted").Bool(explanation.uacPrompted);
    json.Member("explanation", explanation.uac);
    json.EndObject();

    json.Key("lookup").BeginObject();
    json.Key("files").BeginArray();
    for (const LookupFileEntry& file : explanation.lookupFiles) json.String(file.name);
    json.EndArray();
    json.Key("forced_language");
    // A negative forced language means that none is forced, and it is written as null.
    if (explanation.forcedLanguage < 0)
        json.Null();
    else
        json.String(LanguageCode(explanation.forcedLanguage));
    json.Key("version_texts").BeginObject();
    // A lookup file without a version text under its language code is left out. Each text is
    // converted with that language's lookup code page, not the INI's.
    for (const LookupFileEntry& file : explanation.lookupFiles) {
        const std::string code = LanguageCode(file.language);
        auto text = explanation.versionTexts.find(code);
        if (text != explanation.versionTexts.end())
            json.Member(code, CodePageToUtf8(text->second, LookupCodePage(kit.options, file.language)));
    }
    json.EndObject();
    json.EndObject();

    json.Key("seal");
    WriteSealObject(json, report);

    json.Key("findings").BeginArray();
    // Message and hint go through FindingText, which converts with the finding's own code page, or
    // with the INI's when that is 0, and escapes control characters.
    for (const Finding& finding : report.findings.All()) {
        json.BeginObject();
        json.Member("code", CodeText(finding.code));
        json.Member("severity", SeverityText(finding.severity));
        json.Member("file", finding.file);
        json.Key("line").Number(finding.line);
        json.Key("column").Number(finding.column);
        json.Member("message", FindingText(report, finding, finding.message));
        json.Member("hint", FindingText(report, finding, finding.hint));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}
