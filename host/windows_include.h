// The one way into <windows.h>: lean, without the min/max macros, and aimed at the oldest
// Windows the utility supports so that no newer export is linked by accident.
#ifndef HOST_WINDOWS_INCLUDE_H
#define HOST_WINDOWS_INCLUDE_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0400
#endif
#ifndef WINVER
#define WINVER 0x0400
#endif
#include <windows.h>

#endif
