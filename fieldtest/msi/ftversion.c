/* The versioned file of the field test's package: a library with nothing in it but its version
   resource (ftversion.rc), which the detection scenario reads back through SETUP.EXE's
   path;>=V entries. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
