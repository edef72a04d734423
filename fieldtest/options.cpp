/*
 * Parses FIELDTEST.EXE's arguments into FieldOptions and decides which scenarios those options
 * choose. ParseFieldOptions stops at the first usage error and leaves it in options.error.
 * ChosenScenario then matches every scenario name against the --only patterns with a substring
 * test or WildcardMatch.
 */
#include "fieldtest/options.h"

namespace {

// A wildcard match of the whole name: '*' any run of characters, '?' any one.
bool WildcardMatch(const char* pattern, const char* name) {
    // '*' first tries matching nothing, then swallows one character and tries again. "se?up*"
    // against "setup-uac" matches: ? takes 't' and * takes "-uac". Characters compare exactly, so
    // case counts.
    if (!*pattern) return !*name;
    if (*pattern == '*') return WildcardMatch(pattern + 1, name) || (*name && WildcardMatch(pattern, name + 1));
    return *name && (*pattern == '?' || *pattern == *name) && WildcardMatch(pattern + 1, name + 1);
}

}  // namespace

FieldOptions ParseFieldOptions(const std::vector<std::string>& arguments) {
    FieldOptions options;
    // The loop stops at the first error, so later arguments are not looked at.
    for (std::size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--only" || argument == "--setup";
        // A value-taking option that comes last is an error rather than reading past the end.
        if (takesValue && i + 1 >= arguments.size()) {
            options.error = argument + " needs a value";
        } else if (argument == "--only") {
            options.only.push_back(arguments[++i]);
        } else if (argument == "--setup") {
            options.setup = arguments[++i];
        } else if (argument == "--list") {
            options.list = true;
        } else if (argument == "--keep") {
            options.keep = true;
        } else if (argument == "--interactive") {
            options.interactive = true;
        } else if (argument == "--help" || argument == "-h" || argument == "/?") {
            options.help = true;
        } else {
            options.error = "unknown option " + argument;
        }
    }
    return options;
}

bool ChosenScenario(const FieldOptions& options, const std::string& name) {
    if (options.only.empty()) return true;
    for (const std::string& pattern : options.only) {
        // An empty pattern has no wildcard and is found in every name, so --only "" chooses every
        // scenario.
        const bool wildcard = pattern.find_first_of("*?") != std::string::npos;
        if (wildcard ? WildcardMatch(pattern.c_str(), name.c_str())
                     : name.find(pattern) != std::string::npos)
            return true;
    }
    return false;
}

const char* FieldUsage() {
    return "usage: FIELDTEST.EXE [--only PATTERN]... [--list] [--keep] [--interactive] [--setup PATH]\n"
           "  --only PATTERN  run the scenarios whose name holds PATTERN (* and ? match as wildcards)\n"
           "  --list          print the scenarios and what each checks; run nothing\n"
           "  --keep          leave the kit folders in %TEMP% for a look\n"
           "  --interactive   also run what needs someone at the machine (the consent prompt)\n"
           "  --setup PATH    test this SETUP.EXE (unsealed; a signed copy skips the seal scenarios)\n";
}
