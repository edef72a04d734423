// First cut of the agent: no thread is started yet, so the run goes on without one.
#include "launch/agentwindow.h"

int StartAgentWindow(HINSTANCE, HANDLE* thread) {
    *thread = nullptr;
    return 0;
}
