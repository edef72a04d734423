// The ignore list of the options and the INI file's "; kitcheck: ignore" comments, read from the
// INI file's bytes line by line (the comments are no part of what Windows reads).
#include "kitcheck/ignores.h"

#include <cstring>

#include "host/text.h"

namespace {

// A comment's codes and the place each stands at.
struct IgnoreComment {
    unsigned line = 0;        // the comment's line
    unsigned appliesTo = 0;   // the line it applies to; 0: the whole kit
    std::vector<std::pair<std::string, unsigned>> codes;  // as written, and its column
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The rule of a code as written ("KC224", any letter case); null when no rule has it.
const FindingRule* RuleNamed(const std::string& written, FindingCode& code) {
    for (std::size_t i = 0; i < kFindingRuleCount; ++i)
        if (written.size() == std::strlen(kFindingRules[i].code) &&
            FindNoCase(written, kFindingRules[i].code) == 0) {
            code = static_cast<FindingCode>(i);
            return &kFindingRules[i];
        }
    return nullptr;
}

// Why a written code cannot be ignored; empty when it can.
std::string WhyNotIgnorable(const std::string& written, FindingCode& code) {
    const FindingRule* rule = RuleNamed(written, code);
    if (!rule) {
        for (std::size_t i = 0; i < kRetiredRuleCount; ++i)
            if (written.size() == std::strlen(kRetiredRules[i].code) &&
                FindNoCase(written, kRetiredRules[i].code) == 0)
                return written + " is retired: what it found is the error " +
                       CodeText(kRetiredRules[i].successor) + " now";
        return written + " is no finding code of kitcheck";
    }
    if (rule->severity == Severity::Error)
        return written + " is an error, and errors cannot be ignored";
    return "";
}

// The items of a comma-separated list with the column (1-based, from `column`) of each.
std::vector<std::pair<std::string, unsigned>> ListItems(const std::string& text, unsigned column) {
    std::vector<std::pair<std::string, unsigned>> items;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        std::size_t first = at, last = end;
        while (first < last && IsBlank(text[first])) ++first;
        while (last > first && IsBlank(text[last - 1])) --last;
        items.emplace_back(text.substr(first, last - first), unsigned(column + first));
        at = end + 1;
    }
    return items;
}

// The comments of the INI file. "; kitcheck: ignore A,B" (the words in any letter case).
std::vector<IgnoreComment> IgnoreComments(const std::string& bytes) {
    std::vector<IgnoreComment> comments;
    std::vector<std::size_t> waiting;  // comments whose line is still to come
    bool inSection = false;
    unsigned number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line[0] = line[1] = line[2] = ' ';
        std::size_t at = 0;
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at < line.size() && line[at] == ';') {
            std::size_t word = at + 1;
            while (word < line.size() && IsBlank(line[word])) ++word;
            if (FindNoCase(line.substr(word, 9), "kitcheck:") != 0) continue;
            word += 9;
            while (word < line.size() && IsBlank(line[word])) ++word;
            if (FindNoCase(line.substr(word, 6), "ignore") != 0 || word + 6 >= line.size() ||
                !IsBlank(line[word + 6]))
                continue;
            IgnoreComment comment;
            comment.line = number;
            comment.codes = ListItems(line.substr(word + 7), unsigned(word + 8));
            comments.push_back(comment);
            if (inSection) waiting.push_back(comments.size() - 1);
            continue;
        }
        if (at < line.size() && line[at] == '[') inSection = true;
        for (std::size_t index : waiting) comments[index].appliesTo = number;
        waiting.clear();
    }
    // A comment at the end of the file applies to no line.
    for (std::size_t index : waiting) comments[index].appliesTo = ~0u;
    return comments;
}

void Mark(FindingList& findings, FindingCode code, IgnoredBy by, const std::string* file,
          unsigned line) {
    for (Finding& finding : findings.Mutable()) {
        if (finding.code != code || finding.severity == Severity::Error ||
            finding.ignored != IgnoredBy::Nothing)
            continue;
        if (file && (finding.file != *file || finding.line != line)) continue;
        finding.ignored = by;
    }
}

}  // namespace

bool ReadIgnoredCodes(const std::string& list, std::vector<FindingCode>& codes,
                      std::string& error) {
    for (const auto& item : ListItems(list, 1)) {
        FindingCode code{};
        const std::string why = WhyNotIgnorable(item.first, code);
        if (!why.empty()) {
            error = "--ignore: " + (item.first.empty() ? "an empty code" : why);
            return false;
        }
        codes.push_back(code);
    }
    return true;
}

void LintIgnoreComments(const Kit& kit, FindingList& findings) {
    for (const IgnoreComment& comment : IgnoreComments(kit.iniBytes))
        for (const auto& item : comment.codes) {
            FindingCode code{};
            const std::string why =
                item.first.empty() ? "the comment names no code here" : WhyNotIgnorable(item.first, code);
            if (!why.empty())
                findings.Add(FindingCode::KC227, kit.iniPath, comment.line, item.second,
                             why + ": the comment does not ignore it",
                             "name warnings and notes only (KC2.., KC3..); correct what an error "
                             "finds");
        }
}

void ApplyIgnores(const Kit& kit, FindingList& findings) {
    for (const IgnoreComment& comment : IgnoreComments(kit.iniBytes))
        for (const auto& item : comment.codes) {
            FindingCode code{};
            if (!WhyNotIgnorable(item.first, code).empty()) continue;
            Mark(findings, code, IgnoredBy::Comment, comment.appliesTo ? &kit.iniPath : nullptr,
                 comment.appliesTo);
        }
    // A finding both name is ignored in the source, where the reason is written down.
    for (FindingCode code : kit.options.ignore) Mark(findings, code, IgnoredBy::Option, nullptr, 0);
}
