// The agent window's thread, window procedure and start protocol. The thread writes to the
// run log only while the shared log pointer is set; the main thread sets it before the thread
// exists and clears it only after the thread has ended. USER32 is reached through the bound
// system functions, and the thread binds them as its first act: their loading and
// initialisation then fall inside the start's poll, which the main thread waits out anyway.
// The main thread uses them only after the start has returned, once the thread has either
// raised the started flag or ended, so each binding happens before its other users.
#include "launch/agentwindow.h"

#include "host/handle_win32.h"
#include "host/platform.h"
#include "host/systemfunctions_win32.h"
#include "launch/runlog.h"
#include "launch/runlogtext.h"
#include "launch/sharedstate.h"

namespace {

const DWORD kStartPollMs = 500;  // the main thread looks for the started flag this often
const DWORD kSettleMs = 500;     // and then lets the new thread settle this long

RunLog* SharedLog() { return g_shared.log.load(); }

// A handled message's line: the text, a line end and a flush.
void LogLine(const char* text) {
    if (RunLog* log = SharedLog()) *log << text << Endl;
}

// A line of the thread routine: written as given, not flushed.
void LogText(const char* text) {
    if (RunLog* log = SharedLog()) *log << text;
}

}  // namespace

LRESULT CALLBACK AgentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const User32Functions& user = *User32();  // bound, or no window would exist
    switch (message) {
    case WM_DESTROY:
        LogLine(kLogWmDestroy);
        user.PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        LogLine(kLogWmClose);
        return user.DefWindowProcA(window, message, wParam, lParam);
    case WM_QUERYENDSESSION:
        LogLine(kLogRebootRequest);
        g_shared.stopFlag.store(1);
        return 1;  // the utility agrees to the end of the session
    case WM_ENDSESSION:
        if (wParam == 1) {
            LogLine(kLogEndSession);
            g_shared.stopFlag.store(1);
        } else {
            LogLine(kLogEndSessionCancel);
        }
        return 0;
    default: {
        char text[1000];
        user.wsprintfA(text, kLogAgentMessageFormat, message);
        LogLine(text);
        return user.DefWindowProcA(window, message, wParam, lParam);
    }
    }
}

DWORD WINAPI CreateMyWindow(LPVOID parameter) {
    HINSTANCE instance = static_cast<HINSTANCE>(parameter);
    // No window without USER32: the thread ends, and the failure is reported (once) here.
    const User32Functions* bound = User32();
    if (!bound) return 0;
    const User32Functions& user = *bound;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = AgentWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kAgentClassName;
    if (!user.RegisterClassA(&windowClass)) return 0;

    // Never shown: the window exists only to receive the session-end messages that Windows
    // sends to every top-level window.
    HWND window = user.CreateWindowExA(0, kAgentClassName, kAgentWindowTitle, WS_OVERLAPPEDWINDOW,
                                       CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr,
                                       instance, nullptr);
    g_shared.agentWindow.store(window);
    if (!window) return 0;

    LogText(kLogAgentLoopStarted);
    g_shared.startedFlag.store(1);

    MSG message;
    for (;;) {
        // 0 is WM_QUIT; -1 is an error, after which the loop could only spin on it.
        BOOL result = user.GetMessageA(&message, nullptr, 0, 0);
        if (result == 0 || result == -1) break;
        LogText(kLogAgentLoopMessage);
        user.TranslateMessage(&message);
        user.DispatchMessageA(&message);
    }

    LogText(kLogUnregisteringClass);
    user.UnregisterClassA(kAgentClassName, instance);
    LogText(kLogAgentThreadReturning);
    return 1;
}

int StartAgentWindow(HINSTANCE instance, HANDLE* thread) {
    *thread = nullptr;
    g_shared.startedFlag.store(0);

    if (ThePlatform().threadCreationFails()) return 0;
    DWORD threadId = 0;
    Handle agent(CreateThread(nullptr, 0, CreateMyWindow, instance, 0, &threadId));
    if (!agent.IsSet()) return 0;

    // The wait on the thread doubles as the poll's pause: it returns early only when the
    // thread has ended, which it does without the started flag when its class or window failed.
    while (!g_shared.startedFlag.load()) {
        DWORD waited = WaitForSingleObject(agent.Get(), kStartPollMs);
        if (waited == WAIT_OBJECT_0) {
            if (g_shared.startedFlag.load()) break;
            return 0;  // the owner closes the handle; the stored one stays null
        }
        if (waited != WAIT_TIMEOUT) ThePlatform().pause(kStartPollMs);  // never spin on a failure
    }
    ThePlatform().pause(kSettleMs);
    *thread = agent.Detach();
    return 1;
}
