// kitcheck from its arguments to its exit status, the streams given: the program's main() is a
// call of RunKitcheck on the standard streams, and the tests call it on string streams.
// A check is a sequence of steps on the kit (kKitSteps: the explanation, the findings, with
// --seal the sealing of a kit that passed, then the utility's seal as it stands); a new step
// reads the kit and the report built so far, and adds to the report.
#ifndef KITCHECK_KITCHECK_H
#define KITCHECK_KITCHECK_H

#include <ostream>
#include <string>
#include <vector>

// Exit statuses.
const int kKitClean = 0;       // no error (warnings allowed, unless --strict)
const int kKitFaulty = 1;      // an error, or with --strict a warning; with --seal, not sealed
const int kKitUnusable = 2;    // a usage error, no kit, or an INI file that cannot be read

// colour: the text report may be coloured (the standard output is a terminal).
int RunKitcheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                bool colour = false);

#endif
