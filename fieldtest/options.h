// FIELDTEST.EXE's command line:
//   FIELDTEST.EXE [--only PATTERN]... [--list] [--keep] [--interactive] [--setup PATH]
// A scenario is chosen by --only when its name holds PATTERN, or matches it where PATTERN has
// a wildcard (* or ?); several --only choose every scenario one of them chooses.
#ifndef FIELDTEST_OPTIONS_H
#define FIELDTEST_OPTIONS_H

#include <string>
#include <vector>

struct FieldOptions {
    std::vector<std::string> only;  // the --only patterns
    bool list = false;              // print the scenarios and run none
    bool keep = false;              // leave the kit folders
    bool interactive = false;       // run the scenarios that need someone at the machine
    bool help = false;
    std::string setup;              // --setup: the SETUP.EXE to test; empty for the zip's own
    std::string error;              // a usage error, for the message; empty when none
};

FieldOptions ParseFieldOptions(const std::vector<std::string>& arguments);

// Whether the options choose the scenario of this name.
bool ChosenScenario(const FieldOptions& options, const std::string& name);

// The usage text, lines ended by '\n'.
const char* FieldUsage();

#endif
