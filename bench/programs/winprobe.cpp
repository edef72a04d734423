// The platform's cost of a hidden window on a thread of its own, for the benchmarks: with
// "window" the probe registers a class, creates a hidden top-level window on a second thread,
// runs that thread's message loop until the main thread closes the window, and exits; with
// "exit" it exits at once. Both modes load the same libraries at start, so the difference
// between their run times is the window's own cost (class, window, the display driver's first
// use, the thread, the close).
//   WINPROBE.EXE exit|window
#include <windows.h>

#include <cstring>

#include "hiddenwindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // The imports are the same in both modes: the loader maps USER32 before WinMain either way.
    if (std::strcmp(commandLine, "window") != 0) return 0;

    HiddenWindowThread window;
    const bool made = window.Start(instance, ImportedWindowFunctions);
    window.Close();
    return made ? 0 : 3;
}
