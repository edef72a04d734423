// SetCurrentFolder on Windows: the failure is the caller's to ignore.
#include "host/driveutils.h"
#include "host/windows_include.h"

void SetCurrentFolder(const char* path) { SetCurrentDirectoryA(path); }
