// The token that an administrator under UAC starts programs with when not elevated, for the
// scenarios of that case. Windows gives an elevated administrator's linked token only as an
// identification token, which no process can start with; the token of the desktop shell
// (Explorer, which runs with the limited token of the user logged on) can be started with
// CreateProcessWithTokenW. Under Wine, whose processes all run elevated, the linked token can be
// duplicated into a primary one and started with CreateProcessAsUserW.
#ifndef FIELDTEST_LIMITEDTOKEN_WIN32_H
#define FIELDTEST_LIMITEDTOKEN_WIN32_H

#include <string>

#include "host/handle_win32.h"
#include "host/windows_include.h"

struct LimitedToken {
    Handle token;        // a primary token whose elevation type is limited
    bool shell = false;  // the desktop shell's, to be started with CreateProcessWithTokenW
    std::string route;   // how it was had, for the report's note
    std::string failure; // why none was had
};

// Fills `found` (whose token is unset on entry).
void FindLimitedToken(LimitedToken& found);

// The elevation type of a token: TokenElevationTypeDefault (1), Full (2), Limited (3); 0 when
// it cannot be asked.
int ElevationTypeOf(HANDLE token);

#endif
