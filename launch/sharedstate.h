// State shared by the main thread and the agent window thread. Each flag is an atomic 32-bit
// value that changes once, from 0 to 1, while both threads run; the log pointer changes only
// while the agent thread does not exist.
#ifndef LAUNCH_SHAREDSTATE_H
#define LAUNCH_SHAREDSTATE_H

#include <atomic>

class RunLog;

struct SharedState {
    std::atomic<RunLog*> log{nullptr};      // the open run log, or null
    std::atomic<int> stopFlag{0};           // Windows is ending the session: stop waiting
    std::atomic<void*> agentWindow{nullptr};  // the agent's window handle (HWND), or null
    std::atomic<int> startedFlag{0};        // the agent thread has entered its message loop
};

extern SharedState g_shared;

extern const char* const kAgentClassName;    // "RIRUVORA"
extern const char* const kAgentWindowTitle;  // "Orvanex Launch Utility"

#endif
