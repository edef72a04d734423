// kitcheck's entry point (KITCHECK.EXE on Windows, a console program).
#include <iostream>
#include <string>
#include <vector>

#include "kitcheck/kitcheck.h"
#include "kitcheck/kitfile.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunKitcheck(arguments, std::cout, std::cerr, OutputIsTerminal());
}
