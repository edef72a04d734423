// The operating-system category that names the launch script's INI section.
#ifndef LAUNCH_OSCATEGORY_H
#define LAUNCH_OSCATEGORY_H

#include <string>

// The name of one of the kit format's category sections (launch/kitformat.h): NT's privileged
// or non-privileged one, Windows 98 (98 and Me), Windows 95, or the unrecognized one (neither
// family, or the version query failed).
std::string OsCategory();

#endif
