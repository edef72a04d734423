// The native build has no restart and no share modes: nothing is held, and the restart, which
// the native tests record, has nothing to compare.
#include "launch/ownprogramfile.h"

OwnProgramFile::~OwnProgramFile() {}

void OwnProgramFile::Hold(const std::string&) {}

unsigned long OwnProgramFile::RestartFault(const std::string&) const { return 0; }
