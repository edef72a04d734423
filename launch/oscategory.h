// The operating-system category that names the launch script's INI section.
#ifndef LAUNCH_OSCATEGORY_H
#define LAUNCH_OSCATEGORY_H

#include <string>

// One of "Windows NT - Privileged", "Windows NT - Non-Privileged", "Windows 98" (98 and Me),
// "Windows 95" or "Unrecognized" (neither family, or the version query failed).
std::string OsCategory();

#endif
