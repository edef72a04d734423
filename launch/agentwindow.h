// The agent window: a hidden top-level window on a thread of its own that notices the end of
// the Windows session and raises the stop flag.
#ifndef LAUNCH_AGENTWINDOW_H
#define LAUNCH_AGENTWINDOW_H

#include "host/windows_include.h"

// Starts the agent thread and waits until its window exists. 1 on success (the thread handle
// is stored), 0 when no agent runs (the stored handle is null): the thread could not be
// created, or it ended without entering its message loop.
int StartAgentWindow(HINSTANCE instance, HANDLE* thread);

// The thread routine: registers the class, creates the hidden window and runs its message
// loop. Its exit code is 1 after a normal end, 0 when the class or the window failed.
DWORD WINAPI CreateMyWindow(LPVOID instance);

// The window procedure: logs every message, and raises the stop flag when the session ends.
LRESULT CALLBACK AgentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
