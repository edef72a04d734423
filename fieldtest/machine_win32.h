// The machine the field test runs on, as its report describes it and as the scenarios decide
// what they can run.
#ifndef FIELDTEST_MACHINE_WIN32_H
#define FIELDTEST_MACHINE_WIN32_H

#include "fieldtest/report.h"

MachineFacts DescribeMachine();

#endif
