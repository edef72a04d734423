/*
 * Defines the one shared state object and the agent window's class name and title.
 */
#include "launch/sharedstate.h"

SharedState g_shared;

const char* const kAgentClassName = "RIRUVORA";
const char* const kAgentWindowTitle = "Orvanex Launch Utility";
