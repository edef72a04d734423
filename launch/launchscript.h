// Carries out the launch INI section of the machine's operating-system category.
#ifndef LAUNCH_LAUNCHSCRIPT_H
#define LAUNCH_LAUNCHSCRIPT_H

#include <string>

class RunLog;

void EvaluateLaunchScript(const std::string& iniPath, const std::string& moduleFolder, int debug,
                          RunLog& log);

#endif
