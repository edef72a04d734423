// Names the category from the family tests. The Windows 98 test comes before the family test
// of Windows 95, because every Windows 98 or Me machine also belongs to that family.
#include "launch/oscategory.h"

#include "host/ntprivutils.h"
#include "host/winversion.h"

std::string OsCategory() {
    if (IsWindowsNT()) {
        std::string category = "Windows NT - ";
        category += IsPrivilegedUser() ? "Privileged" : "Non-Privileged";
        return category;
    }
    if (IsWindows98()) return "Windows 98";
    if (IsWindows9x()) return "Windows 95";
    return "Unrecognized";
}
