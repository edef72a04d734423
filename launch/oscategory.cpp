// Names the category from the family tests. The Windows 98 test comes before the family test
// of Windows 95, because every Windows 98 or Me machine also belongs to that family.
#include "launch/oscategory.h"

#include "host/ntprivutils.h"
#include "host/winversion.h"
#include "launch/kitformat.h"

std::string OsCategory() {
    if (IsWindowsNT())
        return IsPrivilegedUser() ? kCategorySections[kNtPrivilegedCategory].name
                                  : kCategorySections[kNtNonPrivilegedCategory].name;
    if (IsWindows98()) return kCategorySections[kWindows98Category].name;
    if (IsWindows9x()) return kCategorySections[kWindows95Category].name;
    return kCategorySections[kUnrecognizedCategory].name;
}
