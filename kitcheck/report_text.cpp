// The text report: the findings in the form editors and CI services pick up, then what
// SETUP.EXE does in each category, then the run log, the lookup files and the utility's seal.
// Kit texts are converted to UTF-8, and they, the paths and the options' values have their
// control characters escaped (bidirectional controls too), so every line stays one line and
// shows what it holds.
#include <sstream>

#include "host/dllloader.h"
#include "kitcheck/keytable.h"
#include "kitcheck/report.h"
#include "host/textcodec.h"
#include "launch/kitformat.h"

namespace {

// Returns the escape sequence written before a severity word when colour is on; WriteTextReport
// writes the reset sequence right after the word.
const char* ColourOf(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "\x1b[1;31m";
    case Severity::Warning:
        return "\x1b[1;33m";
    case Severity::Note:
        return "\x1b[1;36m";
    }
    // Reached only for a value outside the three cases, which then gets no colour.
    return "";
}

// Carries the stream and the INI code page so every helper formats alike. Kit converts a kit text
// to UTF-8 and escapes its controls, Host only makes a host text shown safely, and Row writes an
// aligned label and value.
class KitTextWriter {
public:
    KitTextWriter(std::ostream& out, int codePage) : out_(out), codePage_(codePage) {}
    // A kit text, shown safely.
    std::string Kit(const std::string& text) const {
        return EscapeControls(CodePageToUtf8(text, codePage_));
    }
    // A path or text of the machine kitcheck runs on, or an option's value, shown safely.
    static std::string Host(const std::string& text) { return HostTextShown(text); }
    // The label is indented two spaces and padded to 16 characters so that the ': ' lines up. For
    // example, 'Outcome' becomes two spaces, the word and seven spaces. A longer label is kept
    // whole and pushes its value right.
    void Row(const std::string& label, const std::string& value) const {
        std::string left = "  " + label;
        if (left.size() < 16) left.resize(16, ' ');
        out_ << left << ": " << value << '\n';
    }
    // Public so that WriteCategory and WriteSeal can write their headings straight to the stream.
    std::ostream& out_;
    int codePage_;
};

// A number of -1 means none was given: a drive check then uses the default megabytes, and a path
// check accepts any size.
std::string NumberText(const CheckEntry& entry) {
    if (entry.drive)
        return entry.number == -1
                   ? std::to_string(kDefaultFreeSpaceMegabytes) + " MB (no number given)"
                                  : std::to_string(entry.number) + " MB";
    return entry.number == -1 ? "any size" : std::to_string(entry.number) + " bytes";
}

// What a detection entry looks for, in words.
std::string DetectionText(const KitTextWriter& text, const CheckEntry& entry) {
    // A path whose expansion did not fit is named as too long to test instead of being shown.
    const std::string target = entry.expanded ? text.Kit(entry.path) : "(too long to test)";
    const std::string minimum = entry.minimum.empty() ? "" : ", at least version " + entry.minimum;
    std::string what;
    switch (entry.kind) {
    case CheckEntryKind::MsiProduct:
        what = "Windows Installer product " + target + " installed" + minimum;
        break;
    case CheckEntryKind::Registry:
    case CheckEntryKind::Registry64:
        // For the registry, a minimum version takes the place of the word exists, so the line says
        // one or the other.
        what = std::string(entry.kind == CheckEntryKind::Registry ? "32-bit" : "64-bit") +
               " registry view: " + target + (minimum.empty() ? " exists" : minimum);
        break;
    // Path entries never reach this function because WriteChecks handles them first, so the
    // default covers the remaining detection kinds.
    default:
        what = "file " + target + " with a version resource" + minimum;
        break;
    }
    // A malformed entry's fault replaces the whole description.
    if (!entry.fault.empty()) what = "malformed, never found: " + text.Kit(entry.fault);
    return what + "  (" + text.Kit(entry.text) + ")";
}

void WriteChecks(const KitTextWriter& text, const char* key, const std::vector<CheckEntry>& entries) {
    // Only entries that give a check take an index, so the first of them is [0] even after ignored
    // entries. An ignored entry is labelled with the bare key.
    unsigned index = 0;
    for (const CheckEntry& entry : entries) {
        if (!entry.givesCheck) {
            text.Row(key, "'" + text.Kit(entry.written) + "' gives no check");
            continue;
        }
        const std::string label = std::string(key) + " [" + std::to_string(index++) + "]";
        if (entry.drive) {
            // A drive letter is shown with its colon. Without a letter, the drive text as written
            // is quoted and marked as no drive.
            const std::string drive = entry.driveLetter ? std::string(1, entry.driveLetter) + ":"
                                                        : "'" + text.Kit(entry.driveText) + "' (no drive)";
            text.Row(label, "drive " + drive + " has at least " + NumberText(entry) + " free  (" +
                                text.Kit(entry.text) + ")");
        } else if (entry.kind == CheckEntryKind::Path) {
            const std::string path = entry.expanded ? text.Kit(entry.path) : "(too long to test)";
            text.Row(label, "path " + text.Kit(entry.text) + " -> " + path + ", " +
                                NumberText(entry));
        } else {
            text.Row(label, DetectionText(text, entry));
        }
    }
}

// "Exit with /Q  : already installed: 0; ...; program ran to its end: its own exit code".
void WriteQuietExits(const KitTextWriter& text, const CategoryExplanation& category) {
    // Outcomes are joined with '; ' in list order; the two sentinel codes are shown in words and
    // the others as numbers.
    std::string line;
    for (const QuietExit& exit : category.quietExits) {
        if (!line.empty()) line += "; ";
        line += std::string(exit.outcome) + ": ";
        if (exit.code == kOwnExitCode)
            line += "its own exit code";
        else if (exit.code == kStartError)
            line += "the start's error code";
        else
            line += std::to_string(exit.code);
    }
    text.Row("Exit with /Q", line);
}

// What a truth value means, in the words of its key's entry.
const char* Meaning(const KeyEntry& entry, const ReadValue& read) {
    return read.truth ? entry.whenTrue : entry.whenFalse;
}

// A key's row by its kind: the value as read, then a truth value's meaning, or the word a
// choice reads as.
void WriteKeyRow(const KitTextWriter& text, const KeyEntry& entry, const ReadValue& read) {
    // The value is always shown as read. A truth value adds its meaning, and a choice adds the
    // word its index selects in the key's word list.
    const KitKey& key = kKitKeys[entry.key];
    std::string shown = text.Kit(read.value);
    if (key.kind == KeyValueKind::Truth)
        shown += std::string(": ") + Meaning(entry, read);
    else if (key.kind == KeyValueKind::Choice)
        shown += std::string(": read as ") + key.words[read.word];
    text.Row(KeyLabel(entry), shown);
}

// The rows by kind of one group's keys, in the kit format's order.
void WriteKeyRows(const KitTextWriter& text, KeyGroup group, const SectionValues& values) {
    std::size_t count = 0;
    const KeyEntry* entries = KeyEntries(&count);
    // Selects like the JSON report, but by the entry's text form: only the group's ByKind entries,
    // in table order.
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].group == group && entries[i].text == KeyForm::ByKind)
            WriteKeyRow(text, entries[i], values[entries[i].key]);
}

// Whether the launched program is shown, in the words of the EnableDebug finding: debugging on
// for every run shows it whatever Visible says.
std::string WindowText(const KitTextWriter& text, const CategoryExplanation& category, int debug) {
    const ReadValue& visible = category.keys[kVisibleKey];
    const std::string setting = std::string(Key(kVisibleKey)) + "=" + text.Kit(visible.value);
    // With debugging on for every run, the window is reported as shown whatever Visible holds.
    // Otherwise Visible's own meaning is used.
    if (debug)
        return std::string("shown: ") + Key(kEnableDebugKey) + " is on, which shows it whatever " +
               Key(kVisibleKey) + " says (" + setting + "), unless with /Q";
    return std::string(Meaning(KeyEntryOf(kVisibleKey), visible)) + " (" + setting +
           "); /D always shows it, unless with /Q";
}

// Writes a blank line, the category's name and the line its section starts on, then its rows;
// debug only affects the window row.
void WriteCategory(const KitTextWriter& text, const CategoryExplanation& category, int debug) {
    std::ostream& out = text.out_;
    out << '\n' << category.name;
    if (category.section)
        out << "  (section at line " << category.section->place.line << ")\n";
    else
        out << "  (no section)\n";
    // A category marked nothing to do gets only its outcome and quiet exit codes. Its checks and
    // other keys are not shown.
    if (category.nothingToDo) {
        text.Row("Outcome", std::string("nothing to do (no ") + Key(kCommandKey) + ", no " +
                                Key(kMessageTextKey) + ")");
        WriteQuietExits(text, category);
        return;
    }
    const std::string& command = category.keys[kCommandKey].value;
    // Without a command, neither the launched form nor the window row is written.
    if (command.empty()) {
        text.Row(Key(kCommandKey), "none: nothing is launched");
    } else {
        text.Row(Key(kCommandKey), text.Kit(command));
        text.Row("Launched as", category.expandOk ? text.Kit(category.launched)
                                                  : "nothing: the expansion is too long");
        text.Row("Window", WindowText(text, category, debug));
    }
    const std::string& message = category.keys[kMessageTextKey].value;
    if (message.empty())
        text.Row("Message box", "none");
    else
        text.Row("Message box", "title '" + text.Kit(category.shownTitle) + "', text '" +
                                    text.Kit(message) + "'");
    WriteChecks(text, Key(kCheckPathKey), category.pathChecks);
    WriteChecks(text, Key(kFreeSpaceKey), category.spaceChecks);
    // The 'Checks: none' row appears only when both lists are empty. A list holding only ignored
    // entries prints their 'gives no check' rows instead.
    if (category.pathChecks.empty() && category.spaceChecks.empty()) text.Row("Checks", "none");
    WriteKeyRows(text, KeyGroup::Category, category.keys);
    WriteQuietExits(text, category);
}

// What the seal of the utility means for the kit, in one line.
std::string SealSummary(const KitReport& report) {
    // Every state but Sealed returns from inside the switch. Sealed breaks out to the summary
    // below, which adds the file count and whether the seal matches.
    const KitSealReport& seal = report.seal;
    const std::string& utility = report.kit.utility;
    // Singular for one file: 1 file, 2 files.
    const std::string files =
        std::to_string(seal.files.size()) + (seal.files.size() == 1 ? " file" : " files");
    switch (seal.state) {
    case KitSealState::NoExecutable:
        return "the kit holds no " + utility + ": no seal to check";
    case KitSealState::Unknown:
        return "the seal cannot be verified (" + seal.detail +
               "): whether it matches the kit is unknown";
    case KitSealState::Unsealed:
        return "not sealed: it runs whatever INI and lookup files lie beside it (kitcheck --seal "
               "seals them)";
    case KitSealState::Damaged:
        return "the seal block is damaged: " + utility + " launches nothing";
    case KitSealState::Newer:
        return "a seal of a version this kitcheck does not know";
    case KitSealState::Sealed:
        break;
    }
    // Any mismatch makes the summary say that the utility launches nothing.
    return std::string(seal.sealedNow ? "sealed now with " : "sealed with ") + files +
           (seal.mismatches.empty() ? "; the seal matches the kit"
                                    : "; the seal does not match the kit: " + utility +
                                          " launches nothing");
}

// The summary row is labelled with the utility's name. Both go through Host because the summary
// embeds that name and the seal's detail.
void WriteSeal(const KitTextWriter& text, const KitReport& report) {
    const KitSealReport& seal = report.seal;
    text.out_ << "\nSeal\n";
    std::string summary = SealSummary(report);
    if (seal.isSigned) summary += " (signed)";
    text.Row(text.Host(report.kit.utility), text.Host(summary));
    // One row per sealed file with its size and hex SHA-256, then one row per mismatch with its
    // reason.
    for (const SealFile& file : seal.files)
        text.Row(text.Kit(file.name),
                 std::to_string(file.size) + " bytes, SHA-256 " + Sha256Hex(file.digest));
    for (const SealMismatch& mismatch : seal.mismatches)
        text.Row("Mismatch", text.Kit(mismatch.file) + " " + SealMismatchText(mismatch.reason));
}

}  // namespace

// Used by the text, JSON and SARIF reports. A finding's own code page is used when it is nonzero,
// otherwise the INI's, and control characters are escaped afterwards.
std::string FindingText(const KitReport& report, const Finding& finding, const std::string& text) {
    return EscapeControls(
        CodePageToUtf8(text, finding.codePage ? finding.codePage : report.kit.iniCodePage));
}

// Findings come first, one per line in the form file:line:column: severity: message [code]. The
// totals follow, then the kit's values, each category, the run log, UAC, lookup files and seal.
void WriteTextReport(const KitReport& report, std::ostream& out, bool colour) {
    const Kit& kit = report.kit;
    const KitExplanation& explanation = report.explanation;
    for (const Finding& finding : report.findings.All()) {
        out << HostTextShown(finding.file) << ':';
        if (finding.line) out << finding.line << ':' << finding.column << ':';
        out << ' ';
        // Only the severity word is coloured, and the reset follows it at once, so the rest of the
        // line stays plain.
        if (colour) out << ColourOf(finding.severity);
        out << SeverityText(finding.severity);
        if (colour) out << "\x1b[0m";
        out << ": " << FindingText(report, finding, finding.message) << " ["
            << CodeText(finding.code) << "]\n";
    }
    // The counts always use plural words, so a single error reads '1 errors'.
    out << report.findings.Count(Severity::Error) << " errors, "
        << report.findings.Count(Severity::Warning) << " warnings, "
        << report.findings.Count(Severity::Note) << " notes\n";

    const KitTextWriter text(out, kit.iniCodePage);
    out << "\nKit " << text.Host(kit.folder) << ", INI " << text.Host(kit.iniPath) << ", utility "
        << text.Host(kit.utility) << '\n';
    out << "Values used: date " << DateText(kit.machine.now) << ", $PROGFILES$ "
        << text.Host(kit.options.progfiles) << ", $INSDIR$ " << text.Host(kit.machine.insdir)
        << ", $INSDIRLONG$ " << text.Host(kit.machine.insdirLong) << ", code page "
        << kit.iniCodePage << '\n';
    out << "Environment:";
    // Each variable is written after one space as NAME=value, all on the same line.
    for (const auto& variable : kit.machine.environment)
        out << ' ' << text.Host(variable.first) << '=' << text.Host(variable.second);
    out << '\n';

    for (const CategoryExplanation& category : explanation.categories)
        WriteCategory(text, category, explanation.debug);

    out << "\nRun log\n";
    WriteKeyRows(text, KeyGroup::RunLog, explanation.control);
    text.Row("Log", text.Host(explanation.logPlace));

    out << "\nAdministrators under UAC\n";
    WriteKeyRows(text, KeyGroup::Uac, explanation.control);
    // The elevate key gets its own row after the group's rows: its value as read, then the UAC
    // explanation.
    const KeyEntry& elevate = KeyEntryOf(kElevateKey);
    text.Row(KeyLabel(elevate),
             text.Kit(explanation.control[kElevateKey].value) + ": " + text.Kit(explanation.uac));

    out << "\nLookup files\n";
    // With no lookup files, a single 'none' row is written and the loop below writes nothing.
    if (explanation.lookupFiles.empty()) text.Row("Files", "none: the banner is not translated");
    for (const LookupFileEntry& file : explanation.lookupFiles) {
        std::string line = file.name;
        if (file.kind == KitPathKind::Folder) line += " (a folder)";
        // A version text is converted with the lookup file's own code page, found through its
        // language, not with the INI's.
        auto version = explanation.versionTexts.find(LanguageCode(file.language));
        if (version != explanation.versionTexts.end())
            line += ": version text '" +
                    EscapeControls(CodePageToUtf8(version->second,
                                                  LookupCodePage(kit.options, file.language))) +
                    "'";
        text.Row(LanguageName(file.language), line);
    }
    // A non-negative forced language is named as used on every machine; a negative one leaves the
    // choice to the user's locale.
    text.Row("Language", explanation.forcedLanguage >= 0
                             ? std::string(LanguageName(explanation.forcedLanguage)) +
                                   " on every machine (the only one of FR, ES, DE, JP shipped)"
                             : "the user's locale decides (none or several of FR, ES, DE, JP "
                               "shipped)");

    WriteSeal(text, report);
}
