// The explanation: for each category the platform seam is given that category's machine and
// the launch script's reads are made as RunLaunchScript makes them; the check entries go
// through the parser's own two steps (NextCheckEntry, CheckOfEntry) so that each check keeps
// the place of its entry.
#include "kitcheck/explain.h"

#include "host/dllloader.h"
#include "host/driveutils.h"
#include "host/environment.h"
#include "host/iniutils.h"
#include "host/text.h"
#include "identity/checksum.h"
#include "identity/packageinfo.h"
#include "identity/translator.h"
#include "launch/checkentry.h"
#include "launch/distcheckpath.h"
#include "launch/distcheckpathwrapper.h"
#include "launch/kitformat.h"
#include "launch/launchscript.h"
#include "launch/launchwait.h"
#include "launch/oscategory.h"
#include "launch/run.h"
#include "launch/runresult.h"

namespace {

// Reads a key as SETUP.EXE does, finds the line it comes from, and takes its value as its kind
// says.
ReadValue Read(const Kit& kit, const std::string& section, const KitKey& key) {
    ReadValue read;
    // ReadKitKey fills the value from the file at kit.iniPath, while the parsed model kit.ini is
    // asked separately for the line, so the value and its place come from two readings of one
    // file.
    ReadKitKey(section.c_str(), key, kit.iniPath.c_str(), read.value);
    // FindKey gives null when no line holds the key; valueColumn then stays 0, yet truth and word
    // are still taken from the value read (the default).
    read.key = kit.ini.FindKey(section.c_str(), key.name);
    if (read.key && read.key->hasValue) {
        const bool quoted = kit.ini.AnswersWithoutQuotes(read.key->value);
        // valuePlace.column is where the value is written; when AnswersWithoutQuotes holds for it,
        // one is added so the column names the first byte past the quote.
        read.valueColumn = read.key->valuePlace.column + (quoted ? 1 : 0);
    }
    // Only the field of the key's own kind is set: truth for a Truth key, word for a Choice key;
    // the other stays 0.
    if (key.kind == KeyValueKind::Truth) read.truth = IsIniTrue(read.value);
    if (key.kind == KeyValueKind::Choice) read.word = ChoiceOf(key, read.value);
    return read;
}

// Every key of one section, as SETUP.EXE reads them there.
SectionValues ReadSection(const Kit& kit, const std::string& section, KeySection keys) {
    SectionValues values;
    // Rows of other sections keep a default ReadValue (empty value, null key), so the result can
    // be indexed by any KitKeyIndex.
    for (int i = 0; i < kKitKeyCount; ++i)
        if (kKitKeys[i].section == keys) values.of[i] = Read(kit, section, kKitKeys[i]);
    return values;
}

// A detection entry: its target expanded as the check expands it, and its fault as the check
// would give it, as written or once expanded.
void ExplainDetection(CheckEntry& entry, CheckFolders& folders) {
    // ParseCheckEntry works on the blank-stripped entry, so faultAt and the version offset count
    // from its first non-blank byte, the byte entry.column names.
    const CheckEntrySyntax syntax = ParseCheckEntry(entry.written);
    if (syntax.hasMinimum) {
        // For an entry ending ";>=2.5" the minimum is "2.5": everything after the first ';' and
        // the two bytes after it.
        const std::size_t versionAt = entry.written.find(';') + 3;  // past ";>="
        entry.minimum = entry.written.substr(versionAt);
    }
    entry.expanded = ExpandCheckPath(syntax.target, folders, entry.path) != 0;
    // A fault in the written entry wins and is placed by the parser's own offset; the expanded
    // target is then not examined.
    if (!syntax.fault.empty()) {
        entry.fault = syntax.fault;
        entry.faultOffset = unsigned(syntax.faultAt);
        return;
    }
    // With no whole expansion or an empty result there is nothing for ExpandedTargetFault to look
    // at, so fault stays empty.
    if (!entry.expanded || entry.path.empty()) return;
    std::size_t at = 0;
    entry.fault = ExpandedTargetFault(syntax, entry.path, at);
    // The place in the written target when expansion left it as it was; else its start.
    const std::size_t prefixLength = std::string(CheckEntryPrefix(syntax.kind)).size();
    // at counts in the expanded path, which matches the written entry only when expansion changed
    // nothing. With a 5-byte prefix and at = 3 the offset is 8; with a changed path it is 5, the
    // start of the target.
    entry.faultOffset = unsigned(prefixLength + (entry.path == syntax.target ? at : 0));
}

// begin and end index into value as NextCheckEntry gives them; raw keeps its blanks because
// CheckOfEntry is handed the slice as it stands, while written is stripped for display.
CheckEntry ExplainEntry(const std::string& value, std::size_t begin, std::size_t end,
                        unsigned valueColumn, CheckFolders& folders) {
    CheckEntry entry;
    const std::string raw = value.substr(begin, end - begin);
    std::size_t blanks = 0;
    while (blanks < raw.size() && raw[blanks] == ' ') ++blanks;
    // With valueColumn 10, begin 4 and two leading blanks, the entry stands at column 16.
    entry.column = valueColumn + unsigned(begin + blanks);
    entry.written = raw;
    StripBoth(entry.written, ' ');

    std::unique_ptr<DistCheck> check = CheckOfEntry(raw, folders);
    // An entry giving no check keeps givesCheck false and carries only its place and written text.
    if (!check) return entry;
    entry.givesCheck = true;
    entry.drive = check->KindOf() == DistCheck::kDiskSpaceKind;
    entry.kind = CheckEntryKind(check->KindOf());
    entry.text = check->Text();
    entry.number = check->Number();
    // Detection kinds (neither Path nor disk space) go through ExplainDetection; disk space checks
    // expand environment references only; Path checks expand with the check folders.
    if (entry.kind != CheckEntryKind::Path && !entry.drive) {
        ExplainDetection(entry, folders);
    } else if (entry.drive) {
        if (ExpandCheckEnvironment(entry.text, entry.driveText) && !entry.driveText.empty()) {
            // Only the first byte of the expanded text is taken: "c:\" gives 'C', while a digit or
            // symbol leaves driveLetter '\0'.
            char letter = entry.driveText[0];
            if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
            if (letter >= 'A' && letter <= 'Z') entry.driveLetter = letter;
        }
    } else {
        entry.expanded = ExpandCheckPath(entry.text, folders, entry.path) != 0;
    }
    return entry;
}

std::vector<CheckEntry> ExplainList(const ReadValue& read, CheckFolders& folders) {
    std::vector<CheckEntry> entries;
    std::size_t at = 0, begin = 0, end = 0;
    // NextCheckEntry moves at through the value and gives each entry's [begin, end) slice; every
    // entry is kept in order, including those that give no check.
    while (NextCheckEntry(read.value, at, begin, end))
        entries.push_back(ExplainEntry(read.value, begin, end, read.valueColumn, folders));
    return entries;
}

CategoryExplanation ExplainCategory(const Kit& kit, const RunStart& start) {
    CategoryExplanation category;
    // OsCategory names the section for the machine of the KitPlatformScope the caller has set, so
    // this must run inside such a scope.
    category.name = OsCategory();
    category.section = kit.ini.FindSection(category.name.c_str());
    category.keys = ReadSection(kit, category.name, KeySection::Category);
    const std::string& command = category.keys[kCommandKey].value;
    category.nothingToDo = command.empty() && category.keys[kMessageTextKey].value.empty();
    category.shownTitle = ShownMessageTitle(category.keys[kMessageTitleKey].value);

    unsigned needed = 0;
    // needed is filled but not used here; a zero result marks expandOk false and leaves nothing to
    // launch.
    category.expandOk = ExpandCommandLine(command.c_str(), category.launched, needed) != 0;

    ProgramFilesCache programFiles = GivenProgramFilesFolder(kit.options.progfiles);
    // Both lists share one CheckFolders and so one ProgramFilesCache built from the progfiles
    // option; CheckPath entries are explained before FreeSpace ones.
    CheckFolders folders = {{start.moduleFolder, start.longFolder}, &programFiles};
    category.pathChecks = ExplainList(category.keys[kCheckPathKey], folders);
    category.spaceChecks = ExplainList(category.keys[kFreeSpaceKey], folders);
    // QuietExitsOf reads nothingToDo, expandOk and both check lists, so it must come after them.
    category.quietExits = QuietExitsOf(category);
    return category;
}

bool GivesCheck(const std::vector<CheckEntry>& entries) {
    for (const CheckEntry& entry : entries)
        if (entry.givesCheck) return true;
    return false;
}

void ExplainUac(KitExplanation& explanation) {
    // The privileged category is what an elevated run takes; the non-privileged one's name is what
    // a limited token runs.
    const CategoryExplanation& privileged = explanation.categories[kNtPrivilegedCategory];
    const std::string limited = "an administrator under UAC (a limited token) takes " +
                                explanation.categories[kNtNonPrivilegedCategory].name;
    explanation.uacPrompted = false;
    // The cases are tried in order: the privileged Command is empty, Elevate is off, or a prompt
    // follows; only the last sets uacPrompted.
    if (privileged.keys[kCommandKey].value.empty()) {
        explanation.uac = "not prompted: " + limited + " (" + privileged.name +
                          " launches nothing)";
    } else if (!explanation.elevate) {
        explanation.uac = "not prompted: " + limited;
    } else {
        explanation.uacPrompted = true;
        // The "unless" clause is added only when some CheckPath entry of the privileged category
        // gives a check.
        explanation.uac = std::string("prompted for administrator rights") +
                          (GivesCheck(privileged.pathChecks)
                               ? " unless a " + std::string(kKitKeys[kCheckPathKey].name) +
                                     " check of " + privileged.name +
                                     " finds the package"
                               : "") +
                          "; the elevated run takes " + privileged.name +
                          "; declined or with /Q, " + limited;
    }
}

// The banner's version text with the lookup file as SETUP.EXE would load it: the translator's
// table is filled from the checker's reading of the file (the same records, read by the same
// loop) with the one record a lookup of the version text finds, the first of its key.
std::string VersionTextOf(const RunStart& start, const LookupFileEntry& file) {
    // The translator is built before the taken test, though its result is used only when the file
    // was read.
    Translator translator(start.moduleFolder, file.language, LeadByteTestOf(file.codePage),
                          FindKitLookupFile);
    if (!file.check.taken) return kPackageVersion;  // no file SETUP.EXE could read
    const std::uint32_t key = TextKey(kPackageVersion);
    for (const LookupRecordEntry& record : file.check.records)
        if (record.key == key) {
            ComponentTable* table = translator.Table(kUtilityComponent);
            table->Insert(std::unique_ptr<TranslationRecord>(
                new TranslationRecord(record.key, 0, record.source, record.translated)));
            break;
        }
    // MarkLoaded runs whether or not a record was inserted, before VersionText asks the
    // translator.
    translator.Table(kUtilityComponent)->MarkLoaded();
    return PackageInfo::VersionText(translator);
}

void ExplainLookupFiles(const Kit& kit, const RunStart& start, KitExplanation& explanation) {
    // Each language is tried in turn; one with no file in the kit adds neither a lookup entry nor
    // a version text.
    for (int language = 0; language < kLanguageCount; ++language) {
        LookupFileEntry file;
        file.language = language;
        const std::string path = LookupFilePath(start.moduleFolder, kUtilityComponent, language);
        file.name = FileNameOfPath(path, kWithExtension);
        if (!FindKitFile(path, file.hostPath, &file.kind)) continue;
        file.codePage = LookupCodePage(kit.options, language);
        // Only what reads as a regular file is opened: a FIFO would block. SETUP.EXE reads no
        // text from anything else of the name.
        if (file.kind == KitPathKind::File || file.kind == KitPathKind::Other) {
            std::string bytes;
            // Reading stops at kKitIniSizeLimit; only a status of Read leads to CheckLookupBytes,
            // otherwise file.check keeps its default.
            file.status = ReadKitFile(file.hostPath, kKitIniSizeLimit, bytes);
            if (file.status == KitFileStatus::Read)
                file.check = CheckLookupBytes(bytes, LeadByteTestOf(file.codePage));
        }
        explanation.versionTexts[LanguageCode(language)] = VersionTextOf(start, file);
        explanation.lookupFiles.push_back(std::move(file));
    }
    // The forced language is decided once, for all the files together.
    explanation.forcedLanguage = ForcedLanguage(start.moduleFolder, FindKitLookupFile);
}

}  // namespace

const char* LanguageName(int language) {
    // In the order of kLanguages.
    static const char* const kNames[] = {"English", "French",  "German",  "Spanish",
                                         "Russian", "Italian", "Japanese"};
    static_assert(sizeof kNames / sizeof *kNames == kLanguageCount, "a name for each language");
    // The unsigned cast turns a negative into a large value, so -1 or any number past the table
    // falls back to English.
    return kNames[unsigned(language) < kLanguageCount ? language : kEnglishLanguage];
}

std::string DescribeRunLogPlace(RunStart start) {
    // start is a copy, so forcing debug here asks where a debug run would log without touching the
    // caller's start.
    start.debug = 1;
    const RunLogPlace beside = DecideRunLogPlace(start, 1, std::string());
    // Asked twice: with 1 and no folder text, and with 0 and the literal "%TEMP%", so the
    // temporary folder shows as that text rather than a path of this machine.
    const RunLogPlace elsewhere = DecideRunLogPlace(start, 0, "%TEMP%");
    // Without kitNamed only the temporary-folder place is described.
    if (!start.kitNamed) return elsewhere.path + " (" + elsewhere.firstLine + ")";
    return "beside the kit, " + beside.path +
           " (where the kit folder cannot be written, as on a CD, in " + elsewhere.path +
           ", after the line \"" + elsewhere.firstLine + "\")";
}

std::vector<QuietExit> QuietExitsOf(const CategoryExplanation& category) {
    std::vector<QuietExit> exits;
    // With neither Command nor MessageText the list is that single outcome, whatever the checks
    // say.
    if (category.nothingToDo) return {{"nothing to launch", kResultNothingToLaunch}};
    if (GivesCheck(category.pathChecks)) exits.push_back({"already installed", kResultDone});
    if (GivesCheck(category.spaceChecks)) exits.push_back({"not enough disk space", kResultDiskFull});
    // A category with a MessageText but no Command still reaches here and ends with nothing to
    // launch after its checks.
    if (category.keys[kCommandKey].value.empty()) {
        exits.push_back({"nothing to launch", kResultNothingToLaunch});
    } else if (!category.expandOk) {
        exits.push_back({"command too long", kResultCommandTooLong});
    } else {
        // kOwnExitCode and kStartError stand for codes known only when the program runs.
        exits.push_back({"program ran to its end", kOwnExitCode});
        exits.push_back({"program could not be started", kStartError});
        exits.push_back({"Windows shut down during the wait", kResultShutdown});
    }
    return exits;
}

KitExplanation ExplainKit(const Kit& kit) {
    KitExplanation explanation;
    for (const CategorySection& category : kCategorySections) {
        // Each category gets a copy of the kit's machine with platform, version and privilege
        // replaced; while the scoped object lives, DecideRunStart and OsCategory see that machine.
        KitMachine machine = kit.machine;
        machine.platformId = category.platformId;
        machine.version = category.version;
        machine.privileged = category.privileged;
        const KitPlatformScope described(machine);
        explanation.categories.push_back(ExplainCategory(kit, DecideRunStart("")));
    }

    // Everything after the loop is worked out for the machine the options describe, under a scope
    // of its own.
    const KitPlatformScope described(kit.machine);
    const RunStart start = DecideRunStart("");
    explanation.control = ReadSection(kit, kControlSection, KeySection::Control);
    explanation.debug = explanation.control[kEnableDebugKey].truth;
    explanation.logAlways = explanation.control[kLogKey].truth;
    explanation.elevate = start.elevate;
    ExplainUac(explanation);
    // A copy with debug forced on gives the path a debug run writes, even when EnableDebug is off.
    RunStart debugStart = start;
    debugStart.debug = 1;
    explanation.logPath = DecideRunLogPlace(debugStart, 1, std::string()).path;
    explanation.logPlace = DescribeRunLogPlace(start);
    ExplainLookupFiles(kit, start, explanation);
    return explanation;
}
