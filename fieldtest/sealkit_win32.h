// Sealing a kit's copy of SETUP.EXE for the seal scenarios, as `kitcheck --seal` does: the
// INI and every lookup file of the kit, hashed, into the block of the copy
// (identity/imageseal.h).
#ifndef FIELDTEST_SEALKIT_WIN32_H
#define FIELDTEST_SEALKIT_WIN32_H

#include <string>

#include "fieldtest/fieldrun_win32.h"

// Seals the kit's utility in place; false with the reason when it could not.
bool SealKit(FieldKit& kit, std::string& problem);

#endif
