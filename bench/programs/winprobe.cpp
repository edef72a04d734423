// The platform's cost of a hidden window on a thread of its own, for the benchmarks: with
// "window" the probe registers a class, creates a hidden top-level window on a second thread,
// runs that thread's message loop until the main thread closes the window, and exits; with
// "exit" it exits at once. Both modes load the same libraries at start, so the difference
// between their run times is the window's own cost (class, window, the display driver's first
// use, the thread, the close).
//   WINPROBE.EXE exit|window
#include <windows.h>

#include <cstring>

namespace {

HANDLE g_windowReady = nullptr;
HWND g_window = nullptr;

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI WindowThread(LPVOID instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProbeWindowProc;
    windowClass.hInstance = static_cast<HINSTANCE>(instance);
    windowClass.lpszClassName = "WINPROBE";
    if (RegisterClassA(&windowClass))
        g_window = CreateWindowExA(0, "WINPROBE", "probe", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                   CW_USEDEFAULT, 0, nullptr, nullptr, windowClass.hInstance,
                                   nullptr);
    SetEvent(g_windowReady);
    if (!g_window) return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    UnregisterClassA("WINPROBE", windowClass.hInstance);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // The imports are the same in both modes: the loader maps USER32 before WinMain either way.
    if (std::strcmp(commandLine, "window") != 0) return 0;

    g_windowReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, WindowThread, instance, 0, nullptr);
    if (!g_windowReady || !thread) return 2;
    WaitForSingleObject(g_windowReady, INFINITE);
    if (g_window) SendMessageA(g_window, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(g_windowReady);
    return g_window ? 0 : 3;
}
