// First cut of the script evaluation: it names no category and launches nothing yet.
#include "launch/launchscript.h"

#include "launch/runlog.h"

void EvaluateLaunchScript(const std::string&, const std::string&, int, RunLog&) {}
