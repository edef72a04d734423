// Rules on the INI file as a whole: which sections a machine reads, the keys SETUP.EXE reads in
// them, values it cuts or whose quotes Windows takes off, truth words, and the file's encoding.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "host/codepage.h"
#include "host/iniutils.h"
#include "kitcheck/keytable.h"
#include "kitcheck/rules.h"
#include "launch/kitformat.h"
#include "host/textcodec.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// A section name without letter case, blanks and dashes: "Windows NT-Privileged" and
// "windowsnt - privileged" both become "windowsntprivileged".
std::string Loose(const std::string& name) {
    std::string loose;
    for (char c : name)
        if (c != ' ' && c != '\t' && c != '-') loose += Lower(c);
    return loose;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// What a Windows version a section is named after really reads, and whether the name is one
// of a Windows version at all (an empty answer: a Windows name that is no category).
bool SectionReadInstead(const std::string& loose, std::string& instead) {
    static const char* const kNineEight[] = {"windowsme", "windowsmillennium",
                                             "windowsmillenniumedition"};
    static const char* const kNt[] = {"windows2000", "windowsxp",    "windowsvista",
                                      "windows7",    "windows8",     "windows81",
                                      "windows10",   "windows11",    "windows2003",
                                      "windows2008", "windows2012",  "windows2016",
                                      "windows2019", "windows2022",  "windows2025"};
    const char* const windows95 = kCategorySections[kWindows95Category].name;
    const char* const windows98 = kCategorySections[kWindows98Category].name;
    for (const char* name : kNineEight)
        if (loose == name) {
            instead = windows98;
            return true;
        }
    if (loose == "windows9x") {
        instead = std::string(windows95) + " (version 4.0) or " + windows98 + " (98 and Me)";
        return true;
    }
    if (StartsWith(loose, "windows3") || loose == "win32s") {
        instead = kCategorySections[kUnrecognizedCategory].name;
        return true;
    }
    bool nt = StartsWith(loose, "windowsnt") || StartsWith(loose, "windowsserver");
    for (const char* name : kNt) nt = nt || loose == name;
    if (nt) {
        instead = std::string(kCategorySections[kNtPrivilegedCategory].name) +
                  " (an administrator) or " + kCategorySections[kNtNonPrivilegedCategory].name;
        return true;
    }
    instead.clear();
    return StartsWith(loose, "windows");
}

// Case-blind edit distance (ASCII letters only) kept in a single row: row[j] holds the distance
// from the first i characters of a to the first j of b. For example, "Comand" to "Command" is 1
// (one insertion).
unsigned Distance(const std::string& a, const std::string& b) {
    std::vector<unsigned> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = unsigned(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Saves the previous row's value at j-1 before row[0] is overwritten; each step then moves
        // diagonal to the old row[j] for the next column.
        unsigned diagonal = row[0];
        row[0] = unsigned(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const unsigned above = row[j];
            const unsigned change = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            // The three moves are deletion (above + 1), insertion (left + 1), and keep or
            // substitute (diagonal + 0 or 1).
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The key of the section whose name is nearest the given one (the first of those as near).
const char* Nearest(const std::string& name, KeySection section) {
    // Stays null when no key of the kit format belongs to the given section.
    const char* best = nullptr;
    // The strict < below keeps the earliest table entry among equally near names.
    unsigned bestDistance = ~0u;
    for (const KitKey& candidate : kKitKeys) {
        if (candidate.section != section) continue;
        const unsigned distance = Distance(name, candidate.name);
        if (distance < bestDistance) {
            best = candidate.name;
            bestDistance = distance;
        }
    }
    return best;
}

// Matches the way Windows compares names (IniNamesEqual), not the ASCII-only Lower used by
// Distance.
bool IsKnown(const std::string& name, KeySection section) {
    for (const KitKey& candidate : kKitKeys)
        if (candidate.section == section && IniNamesEqual(name, candidate.name)) return true;
    return false;
}

// A name as Windows compares it: ASCII letters in capitals, a double-byte character of the
// code page whole. Two names are equal for Windows (IniNamesEqual) when these are equal, so
// names given twice are found through a map, in one pass, however many lines a file has.
std::string FoldedName(const std::string& name, int codePage) {
    // A lead byte's trail byte is skipped, so a trail byte in the 'a'..'z' range is never
    // upper-cased. A lead byte that is the last byte of the name is treated as a single byte.
    const LeadByteTest isLeadByte = LeadByteTestOf(codePage);
    std::string folded = name;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(folded[i])) && i + 1 < folded.size()) {
            ++i;
            continue;
        }
        if (folded[i] >= 'a' && folded[i] <= 'z') folded[i] = char(folded[i] - 'a' + 'A');
    }
    return folded;
}

std::string Section(CategoryIndex category) { return kCategorySections[category].name; }

bool IsCategoryName(const KitExplanation& explanation, const std::string& name) {
    for (const CategoryExplanation& category : explanation.categories)
        if (IniNamesEqual(name, category.name)) return true;
    return false;
}

void LintSections(const Kit& kit, const KitExplanation& explanation, FindingList& findings) {
    const std::string& file = kit.iniPath;
    bool anyCategory = false;
    for (const CategoryExplanation& category : explanation.categories)
        anyCategory = anyCategory || category.section;
    if (!anyCategory)
        findings.Add(FindingCode::KC101, file, 0, 0,
                     "no section is named after a category, so SETUP.EXE has nothing to do on "
                     "any machine",
                     "name sections [" + Section(kNtPrivilegedCategory) + "], [" +
                         Section(kNtNonPrivilegedCategory) + "], [" +
                         Section(kWindows98Category) + "], [" + Section(kWindows95Category) +
                         "] or [" + Section(kUnrecognizedCategory) + "]");
    else
        for (const CategoryExplanation& category : explanation.categories)
            if (!category.section)
                findings.Add(FindingCode::KC301, file, 0, 0,
                             "no section [" + category.name + "]: on such a machine SETUP.EXE "
                             "has nothing to do",
                             "add the section if the kit should act there");

    // Maps a folded name to its earliest section. emplace leaves an existing entry in place, so
    // first->second is always the first section with that name.
    std::unordered_map<std::string, const IniSection*> firstOfName;
    for (const IniSection& section : kit.ini.Sections()) {
        // The name is recorded before the hasHeader test, so a headerless section also takes its
        // name's slot. A later headed section of that name is then not called a duplicate, because
        // of the first->hasHeader test below.
        const IniSection* first =
            firstOfName.emplace(FoldedName(section.name, kit.iniCodePage), &section).first->second;
        if (!section.hasHeader) continue;
        const unsigned line = section.place.line, column = section.place.column;
        if (first != &section && first->hasHeader) {
            findings.Add(FindingCode::KC202, file, line, column,
                         "section [" + section.name + "] is given twice; only the first, at "
                         "line " + std::to_string(first->place.line) + ", counts",
                         "merge the two sections");
            // A repeated section gets only this finding, not the naming findings below.
            continue;
        }
        // Names that already match a category or the control section the way Windows compares them
        // need nothing more.
        if (IsCategoryName(explanation, section.name) || IniNamesEqual(section.name, kControlSection))
            continue;
        const std::string loose = Loose(section.name);
        const CategoryExplanation* near = nullptr;
        // Here the name differs from a category's only in case, blanks or dashes. If several
        // categories match loosely, the last one wins.
        for (const CategoryExplanation& category : explanation.categories)
            if (Loose(category.name) == loose) near = &category;
        if (near) {
            findings.Add(FindingCode::KC102, file, line, column,
                         "section [" + section.name + "] is not [" + near->name +
                             "]: no machine reads it",
                         "name it exactly [" + near->name + "]");
            continue;
        }
        std::string instead;
        // A false answer means the name is not a Windows name at all, and such sections get no
        // finding here.
        if (!SectionReadInstead(loose, instead)) continue;
        if (!instead.empty())
            findings.Add(FindingCode::KC103, file, line, column,
                         "no machine reads section [" + section.name + "]: that Windows reads [" +
                             instead + "]",
                         "put its keys in the section that Windows reads");
        else
            findings.Add(FindingCode::KC103, file, line, column,
                         "no machine reads section [" + section.name + "]: it is no category",
                         "use one of the category sections");
    }
}

// The first word of a truth value, as IsIniTrue trims it, in lower case.
std::string TruthWord(const std::string& value) {
    std::string word;
    // If the value is all blanks, at is npos, the loop never runs and the word is empty, which
    // matches no table entry.
    std::size_t at = value.find_first_not_of(" \t");
    for (; at < value.size() && word.size() < 32; ++at) {
        const char c = Lower(value[at]);
        // Stops at the first character that is neither a letter nor a digit. For example, "
        // Enabled; x" gives "enabled", which the table says means true.
        if ((c < 'a' || c > 'z') && (c < '0' || c > '9')) break;
        word += c;
    }
    return word;
}

// Words whose plain meaning is a truth value, and that meaning.
struct TruthWordMeaning {
    const char* word;
    bool meansTrue;
};
// Only words whose meaning differs from how the value was actually read give KC108. For example,
// Visible=show reads false (it does not begin with 1, Y, TRUE or ON), so the finding suggests Yes.
// "no" reads false as it means, so it gives nothing.
const TruthWordMeaning kTruthWords[] = {
    {"show", true},      {"shown", true},      {"visible", true},  {"enable", true},
    {"enabled", true},   {"active", true},     {"always", true},   {"normal", true},
    {"display", true},   {"ja", true},         {"oui", true},      {"si", true},
    {"da", true},        {"t", true},          {"ok", true},       {"sure", true},
    {"hide", false},     {"hidden", false},    {"invisible", false}, {"disable", false},
    {"disabled", false}, {"never", false},     {"none", false},    {"off", false},
    {"no", false},       {"false", false},     {"nein", false},    {"non", false},
};

void LintTruthValue(const std::string& file, const char* key, const ReadValue& read,
                    FindingList& findings) {
    // Keys that are absent, or written without '=', have no value to judge.
    if (!read.key || !read.key->hasValue) return;
    const std::string word = TruthWord(read.value);
    const bool readTrue = read.truth != 0;
    for (const TruthWordMeaning& meaning : kTruthWords)
        if (word == meaning.word && meaning.meansTrue != readTrue) {
            findings.Add(FindingCode::KC108, file, read.key->valuePlace.line, read.valueColumn,
                         std::string(key) + "=" + read.value + " reads as " +
                             (readTrue ? "true" : "false") +
                             ": only values that begin with 1, Y, TRUE or ON are true",
                         std::string("write ") + key + "=" + (meaning.meansTrue ? "Yes" : "No"));
            // At most one finding per key.
            return;
        }
}

// The keys of a section SETUP.EXE reads: unknown names, lines without '=', names given twice,
// cut and quoted values.
void LintKeys(const Kit& kit, const IniSection& section, KeySection known, FindingList& findings) {
    const std::string& file = kit.iniPath;
    // Duplicate detection is scoped to this one section; the same key name in another section is
    // not a repeat.
    std::unordered_map<std::string, const IniKey*> firstOfName;
    for (const IniKey& key : section.keys) {
        // Comment lines take no part in any key check.
        if (key.IsComment()) continue;
        const unsigned line = key.place.line, column = key.place.column;
        const IniKey* first =
            firstOfName.emplace(FoldedName(key.name, kit.iniCodePage), &key).first->second;
        // A repeated key is reported once and gets none of the checks below.
        if (first != &key) {
            findings.Add(FindingCode::KC203, file, line, column,
                         "key " + key.name + " of [" + section.name + "] is given twice; only "
                         "the first, at line " + std::to_string(first->place.line) + ", counts",
                         "remove one of them");
            continue;
        }
        // Nearest is given the section kind, so the hint names a key that this kind of section
        // actually reads.
        if (!key.hasValue) {
            findings.Add(FindingCode::KC201, file, line, column,
                         "line " + Quoted(key.name) + " in [" + section.name + "] has no '=' and "
                         "gives no value",
                         std::string("write it as a key, for example ") +
                             Nearest(key.name, known) + "=...");
            continue;
        }
        if (!IsKnown(key.name, known)) {
            const char* nearest = Nearest(key.name, known);
            findings.Add(FindingCode::KC201, file, line, column,
                         "SETUP.EXE never reads key " + key.name + " in [" + section.name +
                             "]; the nearest key it reads is " + nearest,
                         std::string("rename it to ") + nearest + " or remove it");
            continue;
        }
        // Reads the value through kit.ini the way Windows would answer it, giving the text
        // SETUP.EXE sees after any cut or quote removal.
        const IniAnswer answer = kit.ini.ProfileString(section.name.c_str(), key.name.c_str(), "");
        const bool quoted = kit.ini.AnswersWithoutQuotes(key.value);
        // The column points just past the last character that is kept. For example, a quoted value
        // starting at column 10 with 255 characters read gives column 10 + 1 + 255 = 266.
        if (answer.cut)
            findings.Add(FindingCode::KC104, file, key.valuePlace.line,
                         key.valuePlace.column + (quoted ? 1 : 0) + unsigned(answer.text.size()),
                         "the value of " + key.name + " is cut: SETUP.EXE reads its first " +
                             std::to_string(answer.text.size()) + " characters only",
                         "shorten the value to at most " + std::to_string(kValueLengthLimit) +
                             " characters");
        // Independent of the cut check, so one key can receive both KC104 and KC302.
        if (quoted)
            findings.Add(FindingCode::KC302, file, key.valuePlace.line, key.valuePlace.column,
                         "the value of " + key.name + " stands in quotes, which Windows takes "
                         "off: SETUP.EXE reads " + Quoted(answer.text),
                         "leave the quotes out, or double them where the value needs quotes");
    }
}

void LintEncoding(const Kit& kit, FindingList& findings) {
    const std::string& file = kit.iniPath;
    // A byte-order mark and UTF-16 are reported as alternatives, never both.
    if (kit.ini.Utf8Signature())
        findings.Add(FindingCode::KC214, file, 1, 1,
                     "the INI file begins with a UTF-8 byte-order mark, which Windows reads as "
                     "text: its first line is not what it seems (a section there is no section)",
                     "save the file as ANSI text without a byte-order mark");
    else if (kit.ini.Encoding() != IniEncoding::Ansi)
        findings.Add(FindingCode::KC214, file, 1, 1,
                     "the INI file is UTF-16: Windows converts its text to the ANSI code page, "
                     "and characters that code page lacks become '?'",
                     "save the file as ANSI text");
    // UTF-8 bytes are searched for only in ANSI files whose code page is not 65001, and where 0x81
    // is not a lead byte. In a double-byte code page, UTF-8 sequences would be read as double-byte
    // characters instead.
    if (kit.ini.Encoding() != IniEncoding::Ansi || kit.iniCodePage == 65001 ||
        LeadByteTestOf(kit.iniCodePage)(0x81))
        return;
    // The first character of more than one byte that is well-formed UTF-8.
    const std::string& bytes = kit.iniBytes;
    unsigned line = 1, column = 1;
    // Starts past the 3 bytes of a UTF-8 byte-order mark when one is present. Columns count bytes,
    // not characters.
    for (std::size_t i = kit.ini.Utf8Signature() ? 3 : 0; i < bytes.size(); ++i, ++column) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        // A line ends at LF, or at a CR not followed by LF, so CRLF counts once (at its LF).
        // Column is set to 0 because the loop's ++column makes the next byte column 1.
        if (byte == '\n' || (byte == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
            ++line;
            column = 0;
            continue;
        }
        std::uint32_t codePoint;
        const std::size_t length = Utf8CodePointAt(bytes, i, codePoint);
        // A length below 2 covers ASCII bytes and bytes that do not start a well-formed multi-byte
        // sequence.
        if (length < 2) continue;
        findings.Add(FindingCode::KC215, file, line, column,
                     "the INI file holds UTF-8 text (" + bytes.substr(i, length) +
                         "); Windows reads its bytes in code page " +
                         std::to_string(kit.iniCodePage) + " and sees other characters",
                     "save the file in the ANSI code page of the target machines");
        // Only the first UTF-8 character in the file is reported.
        return;
    }
}

// The values of one section's keys by their kinds: truth words that mean the opposite.
void LintValues(const std::string& file, const SectionValues& values, KeySection section,
                FindingList& findings) {
    // values.of is indexed the same way as kKitKeys, so of[i] is the value read for key i.
    for (int i = 0; i < kKitKeyCount; ++i) {
        const KitKey& key = kKitKeys[i];
        if (key.section == section && key.kind == KeyValueKind::Truth)
            LintTruthValue(file, key.name, values.of[i], findings);
    }
}

}  // namespace

// Wraps the text in single quotes without escaping any quotes inside it.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// EnableDebug on: every run logs and shows its program, whatever Visible says.
void LintDebugEnabled(const Kit& kit, const KitExplanation& explanation, FindingList& findings) {
    const ReadValue& enableDebug = explanation.control[kEnableDebugKey];
    // Reported only when debugging is on and EnableDebug is actually written in the file, so there
    // is a value place to point at.
    if (!explanation.debug || !enableDebug.key) return;
    findings.Add(FindingCode::KC213, kit.iniPath, enableDebug.key->valuePlace.line,
                 enableDebug.valueColumn,
                 std::string(Key(kEnableDebugKey)) + " is on: every run writes its log " +
                     explanation.logPlace + " and shows the launched program, whatever " +
                     Key(kVisibleKey) + " says",
                 std::string("set ") + Key(kEnableDebugKey) +
                     "=No for a kit that ships; use /D to debug one run");
}

// Elevate=No in a kit whose Privileged section installs while the Non-Privileged one only
// shows a message: an administrator under UAC, who runs with a limited token, gets the message
// and nothing is installed.
void LintElevateOff(const Kit& kit, const KitExplanation& explanation, FindingList& findings) {
    const ReadValue& elevate = explanation.control[kElevateKey];
    // Applies only when Elevate is off and that comes from an explicit key in the file.
    if (explanation.elevate || !elevate.key) return;
    const CategoryExplanation& privileged = explanation.categories[kNtPrivilegedCategory];
    const CategoryExplanation& limited = explanation.categories[kNtNonPrivilegedCategory];
    const std::string& limitedText = limited.keys[kMessageTextKey].value;
    // Fires only when Privileged has a Command, Non-Privileged has none, and Non-Privileged shows
    // a message.
    if (privileged.keys[kCommandKey].value.empty() || !limited.keys[kCommandKey].value.empty() ||
        limitedText.empty())
        return;
    findings.Add(FindingCode::KC223, kit.iniPath, elevate.key->valuePlace.line,
                 elevate.valueColumn,
                 std::string(Key(kElevateKey)) + "=" + elevate.value +
                     ": an administrator under UAC runs with a limited token, gets the message " +
                     Quoted(limitedText) + " of " + limited.name + " and the " +
                     Key(kCommandKey) + " of " + privileged.name + " is never launched",
                 std::string("remove ") + Key(kElevateKey) +
                     "=No, so that SETUP.EXE asks for administrator rights");
}

// Runs the encoding check first, then sections, then each category that has a section, then the
// control section. The order of findings here does not matter, because LintKit sorts them.
void LintIniFile(const Kit& kit, const KitExplanation& explanation, FindingList& findings) {
    LintEncoding(kit, findings);
    LintSections(kit, explanation, findings);
    for (const CategoryExplanation& category : explanation.categories) {
        // Categories without a section have no keys to check; LintSections has already reported
        // them.
        if (!category.section) continue;
        LintKeys(kit, *category.section, KeySection::Category, findings);
        LintValues(kit.iniPath, category.keys, KeySection::Category, findings);
    }
    if (const IniSection* control = kit.ini.FindSection(kControlSection)) {
        LintKeys(kit, *control, KeySection::Control, findings);
        LintValues(kit.iniPath, explanation.control, KeySection::Control, findings);
    }
}

// Runs the file-wide rules, then each key's own rule from kitcheck's key table, then the
// lookup-file rules, and returns the findings sorted.
FindingList LintKit(const Kit& kit, const KitExplanation& explanation) {
    FindingList findings;
    LintIniFile(kit, explanation, findings);
    std::size_t count = 0;
    const KeyEntry* entries = KeyEntries(&count);
    // Entries whose rule is null add nothing beyond the rules of their kind, which are already
    // applied in LintValues and LintKeys.
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].rule) entries[i].rule(kit, explanation, findings);
    LintLookupFiles(kit, explanation, findings);
    findings.Sort();
    return findings;
}
