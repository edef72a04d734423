// kitcheck's command line: kitcheck [options] PATH. Every option is a row of one table
// (kitoptions.cpp), so a new option is a row and a field here.
#ifndef KITCHECK_KITOPTIONS_H
#define KITCHECK_KITOPTIONS_H

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "kitcheck/findings.h"

enum class ReportFormat { Text, Json, Sarif };

struct KitOptions {
    std::string path;        // a kit folder or an INI file
    std::string exe;         // --exe: the utility's file name; empty: SETUP.EXE, or the INI's
                             // base name and ".EXE" when PATH is an INI file
    bool dateGiven = false;  // --date
    std::tm date{};          // the moment the checks' date and time tokens stand for
    std::string progfiles = "C:\\Program Files (x86)";  // --progfiles
    std::string insdir;      // --insdir; empty: the kit folder's 8.3 form on Windows, else
                             // --insdir-long or D:\KIT
    std::string insdirLong;  // --insdir-long; empty: the kit folder on Windows, else --insdir
                             // or D:\KIT
    std::vector<std::pair<std::string, std::string>> environment;  // --env NAME=VALUE, in order
    int codePage = 0;        // --codepage; 0: by language (932 JP, 1251 RU, 1252 otherwise)
    ReportFormat format = ReportFormat::Text;  // --format
    bool strict = false;     // --strict: a warning fails the check too
    bool seal = false;       // --seal: seal the utility once the check has passed
    int lookupTemplate = -1;  // --lookup-template: the language whose box texts to print
    std::vector<FindingCode> ignore;  // --ignore: warnings and notes counted as ignored
    bool help = false;       // --help
    bool version = false;    // --version
};

// kitcheck's own version (that of the kit tools' package; kitrun reports the same).
extern const char kKitcheckVersion[];

// Reads the arguments (without the program name). False, with a one-line reason, for a usage
// error: an unknown option, a missing or malformed value, no PATH or two of them.
bool ParseKitOptions(const std::vector<std::string>& arguments, KitOptions& options,
                     std::string& error);

// The usage text, one option a line.
std::string KitUsage();

// The date as --date writes it: YYYY-MM-DDTHH:MM.
std::string DateText(const std::tm& date);

#endif
