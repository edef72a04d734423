// SetCurrentFolder in the native build: the folder names are Windows paths, so nothing to do.
#include "host/driveutils.h"

void SetCurrentFolder(const char*) {}
