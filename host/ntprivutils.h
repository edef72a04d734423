// Whether the user counts as privileged: on the NT family, whether the service control
// manager opens with full access. Off the NT family every user is privileged.
#ifndef HOST_NTPRIVUTILS_H
#define HOST_NTPRIVUTILS_H

int IsPrivilegedUser();

#endif
