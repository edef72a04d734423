// The run log's lines that the tests expect, rendered from the catalogue of lines
// (launch/runlogcatalogue.h) rather than written out again.
#ifndef TESTS_UNIT_RUNLOGLINES_H
#define TESTS_UNIT_RUNLOGLINES_H

#include <initializer_list>
#include <string>

#include "launch/runlogcatalogue.h"

// The line of that name with its values, in order, and its line end: what SETUP.EXE writes.
inline std::string Logged(const std::string& name, std::initializer_list<std::string> values = {}) {
    return FilledLine(name, values) + "\n";
}

#endif
