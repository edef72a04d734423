#include "host/ntprivutils.h"

#include "host/platform.h"
#include "host/winversion.h"

int IsPrivilegedUser() {
    if (!IsWindowsNT()) return 1;
    return ThePlatform().openServiceManagerFullAccess();
}
