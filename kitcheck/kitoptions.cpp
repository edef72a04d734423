// The option table and its reader. An option's value follows it as the next argument or after
// '=' in the same argument (--format=json); "--" ends the options.
#include "kitcheck/kitoptions.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Reads a value into the options; false with a reason when the value is malformed.
typedef bool (*OptionReader)(const std::string& value, KitOptions& options, std::string& error);

// One row per option. A null argument marks a flag: ParseKitOptions refuses a flag written with
// =value and hands its reader an empty value.
struct OptionRow {
    const char* name;      // as written, "--exe"
    const char* argument;  // the value's name in the usage text; null for a flag
    const char* help;
    OptionReader read;
};

// Reads exactly `digits` characters from `at`, all of them decimal, for example "2007" gives 2007.
// Callers bound the count (4, 2 or at most 5) so the int cannot overflow. On a bad character,
// value may already be partly built.
bool ReadUnsigned(const std::string& text, std::size_t at, std::size_t digits, int& value) {
    if (at + digits > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Month must be 1 to 12 or the index runs outside the table. ReadDate checks the range before
// calling. Example: (2008, 2) gives 29.
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool ReadDate(const std::string& value, KitOptions& options, std::string& error) {
    int year, month, day, hour, minute;
    // Exactly 16 characters with separators at fixed places, so seconds or a time zone are
    // refused. Since && short-circuits, the digits are read only when the shape matches.
    const bool shaped = value.size() == 16 && value[4] == '-' && value[7] == '-' &&
                        value[10] == 'T' && value[13] == ':' && ReadUnsigned(value, 0, 4, year) &&
                        ReadUnsigned(value, 5, 2, month) && ReadUnsigned(value, 8, 2, day) &&
                        ReadUnsigned(value, 11, 2, hour) && ReadUnsigned(value, 14, 2, minute);
    // The month bounds are tested before DaysInMonth, which keeps its index valid. Example:
    // 2007-02-29 is refused because 2007 is not a leap year.
    if (!shaped || year < 1000 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour > 23 || minute > 59) {
        error = "--date wants a moment as YYYY-MM-DDTHH:MM, for example 2007-08-21T14:05";
        return false;
    }
    // Resetting the whole tm zeroes seconds and the other fields the option does not set.
    options.date = std::tm{};
    options.date.tm_year = year - 1900;
    options.date.tm_mon = month - 1;
    options.date.tm_mday = day;
    options.date.tm_hour = hour;
    options.date.tm_min = minute;
    options.dateGiven = true;
    return true;
}

bool ReadExe(const std::string& value, KitOptions& options, std::string& error) {
    // Only a bare file name passes: bin\SETUP.EXE, bin/SETUP.EXE and C:SETUP.EXE are refused.
    if (value.empty() || value.find_first_of("\\/:") != std::string::npos) {
        error = "--exe wants the utility's file name, for example INSTALL.EXE";
        return false;
    }
    options.exe = value;
    return true;
}

// Any text is taken, even an empty one.
bool ReadProgfiles(const std::string& value, KitOptions& options, std::string&) {
    options.progfiles = value;
    return true;
}

// A Windows folder: --insdir and --insdir-long.
bool ReadFolder(const std::string& value, std::string& folder, const char* option,
                std::string& error) {
    if (value.empty()) {
        error = std::string(option) + " wants a Windows folder, for example D:\\KIT";
        return false;
    }
    folder = value;
    return true;
}

bool ReadInsdir(const std::string& value, KitOptions& options, std::string& error) {
    return ReadFolder(value, options.insdir, "--insdir", error);
}

bool ReadInsdirLong(const std::string& value, KitOptions& options, std::string& error) {
    return ReadFolder(value, options.insdirLong, "--insdir-long", error);
}

bool ReadEnvironment(const std::string& value, KitOptions& options, std::string& error) {
    const std::size_t equals = value.find('=');
    // Splits at the first '=', so A=B=C gives name A and value B=C, and A= gives an empty value.
    // =X and a text with no '=' are refused.
    if (equals == 0 || equals == std::string::npos) {
        error = "--env wants NAME=VALUE, for example --env COMPUTERNAME=BUILD01";
        return false;
    }
    options.environment.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    return true;
}

bool ReadCodePage(const std::string& value, KitOptions& options, std::string& error) {
    int number = 0;
    // At most five digits and 1 to 65535. 0 is refused, so a codePage of 0 keeps meaning "by
    // language".
    if (value.empty() || value.size() > 5 || !ReadUnsigned(value, 0, value.size(), number) ||
        number < 1 || number > 65535) {
        error = "--codepage wants a Windows code page number, for example 1252 or 932";
        return false;
    }
    options.codePage = number;
    return true;
}

bool ReadFormat(const std::string& value, KitOptions& options, std::string& error) {
    if (value == "text")
        options.format = ReportFormat::Text;
    else if (value == "json")
        options.format = ReportFormat::Json;
    else if (value == "sarif")
        options.format = ReportFormat::Sarif;
    else {
        error = "--format wants text, json or sarif";
        return false;
    }
    return true;
}

// The flag readers ignore their value, which is always empty.
bool ReadStrict(const std::string&, KitOptions& options, std::string&) {
    options.strict = true;
    return true;
}

bool ReadSeal(const std::string&, KitOptions& options, std::string&) {
    options.seal = true;
    return true;
}

bool ReadHelp(const std::string&, KitOptions& options, std::string&) {
    options.help = true;
    return true;
}

bool ReadVersion(const std::string&, KitOptions& options, std::string&) {
    options.version = true;
    return true;
}

// Usage text lists the rows in this order.
const OptionRow kOptions[] = {
    {"--exe", "NAME", "the utility's file name in the kit (INSTALL.EXE reads INSTALL.INI); "
                      "default SETUP.EXE", ReadExe},
    {"--date", "YYYY-MM-DDTHH:MM", "the moment of the run for date and time tokens; default now",
     ReadDate},
    {"--progfiles", "TEXT", "what $PROGFILES$ stands for; default C:\\Program Files (x86)",
     ReadProgfiles},
    {"--insdir", "TEXT", "what $INSDIR$ stands for (the kit folder in 8.3 form)", ReadInsdir},
    {"--insdir-long", "TEXT", "what $INSDIRLONG$ stands for (the kit folder)", ReadInsdirLong},
    {"--env", "NAME=VALUE", "an environment variable of the target machine (repeatable)",
     ReadEnvironment},
    {"--codepage", "N", "the ANSI code page of the kit's texts; default by language "
                        "(932 JP, 1251 RU, 1252 otherwise)", ReadCodePage},
    {"--format", "text|json|sarif", "the report's form; default text", ReadFormat},
    {"--strict", nullptr, "a warning fails the check too (exit status 1)", ReadStrict},
    {"--seal", nullptr, "once the check passes, seal the utility's INI and lookup files into "
                        "it, in place (before signing it)", ReadSeal},
    {"--help", nullptr, "this text", ReadHelp},
    {"--version", nullptr, "kitcheck's version", ReadVersion},
};

// Exact, case-sensitive match; null for a name not in the table.
const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : kOptions)
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace

const char kKitcheckVersion[] = "1.1.0";

bool ParseKitOptions(const std::vector<std::string>& arguments, KitOptions& options,
                     std::string& error) {
    bool optionsEnded = false;
    bool pathGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After "--", every argument is taken as PATH, even one that starts with '-'.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" has size 1 and so is taken as PATH.
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // "--format=json" gives the name --format and the value json. With no '=', the whole
            // argument is the name.
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            // -h is the only short form; any other short name is unknown.
            const OptionRow* row = FindOption(name == "-h" ? "--help" : name);
            if (!row) {
                error = "unknown option " + name;
                return false;
            }
            std::string value;
            if (!row->argument) {
                if (equals != std::string::npos) {
                    error = name + " takes no value";
                    return false;
                }
            } else if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whole even when it looks like an option, so --exe
                // --strict sets exe to "--strict".
                value = arguments[++i];
            } else {
                error = name + " wants a value: " + row->argument;
                return false;
            }
            // A reader's failure ends parsing with the reader's own message.
            if (!row->read(value, options, error)) return false;
            continue;
        }
        if (pathGiven) {
            error = "one kit at a time: " + options.path + " and " + argument;
            return false;
        }
        options.path = argument;
        pathGiven = true;
    }
    // --help and --version need no PATH.
    if (!pathGiven && !options.help && !options.version) {
        error = "no kit given: kitcheck [options] PATH (a kit folder or an INI file)";
        return false;
    }
    return true;
}

std::string KitUsage() {
    std::string text =
        "usage: kitcheck [options] PATH\n"
        "Explains what the launch utility will do with a kit on each kind of Windows and\n"
        "reports what in the kit is wrong. PATH is a kit folder or its INI file.\n"
        "Exit status: 0 no error, 1 an error (or, with --strict, a warning) or, with --seal,\n"
        "nothing sealed, 2 a usage error or a kit that cannot be read.\n\noptions:\n";
    for (const OptionRow& row : kOptions) {
        std::string left = std::string("  ") + row.name;
        if (row.argument) left += std::string(" ") + row.argument;
        // The help text starts in column 33, or two blanks after a longer option.
        left.resize(left.size() < 32 ? 32 : left.size() + 1, ' ');
        text += left + " " + row.help + "\n";
    }
    return text;
}

std::string DateText(const std::tm& date) {
    char text[80];
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted back to calendar numbers.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", date.tm_year + 1900,
                  date.tm_mon + 1, date.tm_mday, date.tm_hour, date.tm_min);
    return text;
}
