// Whether the user counts as privileged: on the NT family, whether the service control
// manager opens with full access, unless the process runs with the limited token of an
// administrator under UAC (Windows' own answer: Wine's service manager grants full access to
// every token). Off the NT family every user is privileged.
#ifndef HOST_NTPRIVUTILS_H
#define HOST_NTPRIVUTILS_H

int IsPrivilegedUser();

// 1 on the NT family when the process token is TokenElevationTypeLimited: an administrator
// who has not elevated, who could be asked to.
int IsLimitedAdministrator();

#endif
