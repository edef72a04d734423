// First cut of the package texts: the version text is not translated yet.
#include "identity/packageinfo.h"

std::string PackageInfo::VersionText() { return "5.00 FT2"; }

const char* PackageInfo::CopyrightNotice() {
    return "\nCopyright (c) 2007 Orvanex Software. All rights reserved.\n";
}
