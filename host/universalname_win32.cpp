// The UNC name of a path on a mapped network drive. An elevated process does not see the
// drives the user mapped, so a program restarted with administrator rights is named by UNC.
// MPR is bound by its full path only when a name is asked for.
#include "host/systemfunctions_win32.h"

unsigned Win32GetUniversalName(const char* path, char* buffer, unsigned size) {
    const MprFunctions* mpr = Mpr();
    if (!mpr || size == 0) return 0;
    // The answer is a UNIVERSAL_NAME_INFOA whose pointer leads into the same buffer.
    alignas(UNIVERSAL_NAME_INFOA) char answer[1024];
    DWORD answerSize = sizeof(answer);
    if (mpr->WNetGetUniversalNameA(path, UNIVERSAL_NAME_INFO_LEVEL, answer, &answerSize) !=
        NO_ERROR)
        return 0;
    const char* name = reinterpret_cast<UNIVERSAL_NAME_INFOA*>(answer)->lpUniversalName;
    if (!name) return 0;
    unsigned length = 0;
    while (name[length]) ++length;
    if (length + 1 > size) return 0;
    for (unsigned i = 0; i <= length; ++i) buffer[i] = name[i];
    return length;
}
