// A hidden top-level window on a thread of its own, as SETUP.EXE's agent keeps one: the thread
// gets its USER32 functions (its first act), registers a class, creates the window, and runs
// its message loop until the window is closed. The functions come from a table, so that a probe
// can load USER32 on that thread at run time, as SETUP.EXE does, instead of importing it.
#ifndef BENCH_PROGRAMS_HIDDENWINDOW_H
#define BENCH_PROGRAMS_HIDDENWINDOW_H

#include <windows.h>

struct WindowFunctions {
    decltype(&RegisterClassA) registerClass;
    decltype(&UnregisterClassA) unregisterClass;
    decltype(&CreateWindowExA) createWindow;
    decltype(&DefWindowProcA) defaultProcedure;
    decltype(&GetMessageA) getMessage;
    decltype(&DispatchMessageA) dispatchMessage;
    decltype(&PostQuitMessage) postQuitMessage;
    decltype(&SendMessageA) sendMessage;
};

// Fills the table; false when a function is missing.
typedef bool (*BindWindowFunctions)(WindowFunctions& functions);

class HiddenWindowThread {
public:
    // Starts the thread and waits until its window exists or could not be made: true when it
    // exists. `bind` runs on the new thread before anything else.
    bool Start(HINSTANCE instance, BindWindowFunctions bind) {
        instance_ = instance;
        bind_ = bind;
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!ready_) return false;
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        if (!thread_) return false;
        WaitForSingleObject(ready_, INFINITE);
        return window_ != nullptr;
    }

    // Closes the window (sent, as SETUP.EXE does) and waits for the thread to end.
    void Close() {
        if (window_) functions_.sendMessage(window_, WM_CLOSE, 0, 0);
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        if (ready_) {
            CloseHandle(ready_);
            ready_ = nullptr;
        }
    }

private:
    static const WindowFunctions*& Current() {
        static const WindowFunctions* current = nullptr;
        return current;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        const WindowFunctions& user = *Current();
        if (message == WM_DESTROY) {
            user.postQuitMessage(0);
            return 0;
        }
        return user.defaultProcedure(window, message, wParam, lParam);
    }

    static DWORD WINAPI Run(LPVOID parameter) {
        HiddenWindowThread& self = *static_cast<HiddenWindowThread*>(parameter);
        const WindowFunctions& user = self.functions_;
        if (!self.bind_(self.functions_)) {
            SetEvent(self.ready_);
            return 1;
        }
        Current() = &user;
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = self.instance_;
        windowClass.lpszClassName = "BENCHWINDOW";
        if (user.registerClass(&windowClass))
            self.window_ = user.createWindow(0, "BENCHWINDOW", "probe", WS_OVERLAPPEDWINDOW,
                                             CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                                             nullptr, self.instance_, nullptr);
        SetEvent(self.ready_);
        if (!self.window_) return 1;
        MSG message;
        while (user.getMessage(&message, nullptr, 0, 0) > 0) user.dispatchMessage(&message);
        user.unregisterClass("BENCHWINDOW", self.instance_);
        return 0;
    }

    HINSTANCE instance_ = nullptr;
    BindWindowFunctions bind_ = nullptr;
    WindowFunctions functions_ = {};
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    HWND window_ = nullptr;
};

// The table from USER32 imported by the program.
inline bool ImportedWindowFunctions(WindowFunctions& functions) {
    functions = {RegisterClassA, UnregisterClassA, CreateWindowExA, DefWindowProcA,
                 GetMessageA,    DispatchMessageA, PostQuitMessage, SendMessageA};
    return true;
}

#endif
