// The token an administrator who has not elevated starts programs with under UAC, for the
// programs that start a kit's utility that way: RUNKIT.EXE and the end-to-end tests' starter.
// An elevated administrator's token is linked to the limited token of the same user; that one,
// duplicated as a primary token, is what CreateProcessAsUserA takes.
#ifndef KITRUN_PROGRAMS_LINKEDTOKEN_H
#define KITRUN_PROGRAMS_LINKEDTOKEN_H

#include <windows.h>

// Why there is no limited token: the call that failed and the system's error code.
struct LinkedTokenFailure {
    const char* call = "";
    DWORD error = 0;
};

// The limited token linked to this process's own, as a primary token the caller closes; null
// when there is none, with the failure.
inline HANDLE LimitedLinkedToken(LinkedTokenFailure& failure) {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own)) {
        failure = {"OpenProcessToken", GetLastError()};
        return nullptr;
    }
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    HANDLE primary = nullptr;
    if (!GetTokenInformation(own, TokenLinkedToken, &linked, sizeof(linked), &size)) {
        failure = {"TokenLinkedToken", GetLastError()};
    } else {
        if (!DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                              TokenPrimary, &primary))
            failure = {"DuplicateTokenEx", GetLastError()};
        CloseHandle(linked.LinkedToken);
    }
    CloseHandle(own);
    return primary;
}

#endif
