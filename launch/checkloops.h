// The two loops that run the check lists of a launch script and log every decision.
#ifndef LAUNCH_CHECKLOOPS_H
#define LAUNCH_CHECKLOOPS_H

class CheckList;
class RunLog;

// 1 as soon as a check is found (the package is already installed); 0 when none is.
int RunPathChecks(CheckList& list, RunLog& log);
// 1 when every check passes; 0 at the first that fails.
int RunDiskSpaceChecks(CheckList& list, RunLog& log);

#endif
