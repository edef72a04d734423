/*
 * Off the NT family every user is privileged. On it, a limited token answers 0 before the service
 * manager is asked.
 */
#include "host/ntprivutils.h"

#include "host/platform.h"
#include "host/winversion.h"

namespace {
const int kTokenElevationTypeLimited = 3;
}

int IsLimitedAdministrator() {
    if (!IsWindowsNT()) return 0;
    return ThePlatform().tokenElevationType() == kTokenElevationTypeLimited ? 1 : 0;
}

int IsPrivilegedUser() {
    if (!IsWindowsNT()) return 1;
    if (IsLimitedAdministrator()) return 0;
    return ThePlatform().openServiceManagerFullAccess();
}
