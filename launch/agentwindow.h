// The agent window: a hidden top-level window on a thread of its own that notices the end of
// the Windows session and raises the stop flag.
#ifndef LAUNCH_AGENTWINDOW_H
#define LAUNCH_AGENTWINDOW_H

#include "host/windows_include.h"

// Starts the agent thread and waits until its window exists. 1 on success (the thread handle
// is stored), 0 when no agent runs (the stored handle is null).
int StartAgentWindow(HINSTANCE instance, HANDLE* thread);

#endif
