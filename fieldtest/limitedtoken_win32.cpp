/*
 * Finds a limited token for this user, so a program can be started without elevation.
 * FindLimitedToken tries the desktop shell's token first and the linked token of its own token
 * second. It fills LimitedToken with the token handle and the route that worked, or with both
 * failures when neither route works. ElevationTypeOf reads a token's elevation type, and each
 * route uses it to accept only a limited token.
 */
#include "fieldtest/limitedtoken_win32.h"

#include "fieldtest/widetext_win32.h"

namespace {

bool SameUser(HANDLE a, HANDLE b) {
    // Each TOKEN_USER and its SID must fit in 256 bytes. When either query fails, the users count
    // as different.
    unsigned char first[256], second[256];
    DWORD size = 0;
    if (!GetTokenInformation(a, TokenUser, first, sizeof first, &size) ||
        !GetTokenInformation(b, TokenUser, second, sizeof second, &size))
        return false;
    return EqualSid(reinterpret_cast<TOKEN_USER*>(first)->User.Sid,
                    reinterpret_cast<TOKEN_USER*>(second)->User.Sid) != 0;
}

// The linked token duplicated as a primary token: what works where the linked token is more
// than an identification token (Wine).
bool FromLinkedToken(HANDLE own, LimitedToken& found) {
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    if (!GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size)) {
        found.failure = "TokenLinkedToken: " + ErrorText(GetLastError());
        return false;
    }
    // Handle owns the linked token and closes it on every return, so only the duplicate leaves
    // through found.token.
    Handle linkedToken(linked.LinkedToken);
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(linkedToken.Get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                          TokenPrimary, &primary)) {
        found.failure = "the linked token: " + ErrorText(GetLastError());
        return false;
    }
    found.token.Attach(primary);
    // The duplicate is checked, and one that is not limited is closed before the function returns
    // false.
    if (ElevationTypeOf(primary) != TokenElevationTypeLimited) {
        found.token.Close();
        found.failure = "the linked token is not limited";
        return false;
    }
    found.route = "the linked token, started with CreateProcessAsUserW";
    return true;
}

// The desktop shell's token, when it is this user's limited one.
bool FromShell(HANDLE own, LimitedToken& found) {
    HWND shell = GetShellWindow();
    DWORD processId = 0;
    if (!shell || !GetWindowThreadProcessId(shell, &processId) || !processId) {
        found.failure = "no desktop shell";
        return false;
    }
    Handle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    // When full query access is refused, the narrower right named beside it is tried instead.
    if (!process.IsSet()) process.Attach(OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, processId));
    HANDLE token = nullptr;
    if (!process.IsSet() ||
        !OpenProcessToken(process.Get(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY, &token)) {
        found.failure = "the shell's token: " + ErrorText(GetLastError());
        return false;
    }
    Handle shellToken(token);
    // The shell's token counts only when it has the same user SID as this process and its
    // elevation type is limited.
    if (!SameUser(own, shellToken.Get()) || ElevationTypeOf(shellToken.Get()) != TokenElevationTypeLimited) {
        found.failure = "the desktop shell does not run with this user's limited token";
        return false;
    }
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(shellToken.Get(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY |
                                                TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_SESSIONID,
                          nullptr, SecurityImpersonation, TokenPrimary, &primary)) {
        found.failure = "the shell's token: " + ErrorText(GetLastError());
        return false;
    }
    found.token.Attach(primary);
    // shell records that the token came from the shell, matching the CreateProcessWithTokenW
    // route.
    found.shell = true;
    found.route = "the desktop shell's token, started with CreateProcessWithTokenW";
    return true;
}

}  // namespace

int ElevationTypeOf(HANDLE token) {
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    // 0 means the type could not be read. The named elevation types start at 1, so 0 is never a
    // real type.
    if (!GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size)) return 0;
    return int(type);
}

void FindLimitedToken(LimitedToken& found) {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own)) {
        found.failure = "OpenProcessToken: " + ErrorText(GetLastError());
        return;
    }
    // ownToken closes the own token when the function returns, while both helpers use the raw
    // handle.
    Handle ownToken(own);
    // The shell first: where the linked token could be duplicated by a process with more
    // rights than an administrator's, starting it would still need a privilege it lacks.
    if (FromShell(own, found)) return;
    // The shell's failure is saved because FromLinkedToken overwrites found.failure. When both
    // fail, the result reads "<shell failure>; <linked failure>".
    const std::string shellFailure = found.failure;
    if (FromLinkedToken(own, found)) return;
    found.failure = shellFailure + "; " + found.failure;
}
