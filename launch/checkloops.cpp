// The check loops. Both run whatever checks a list holds, each check's own Test deciding, and
// log the text as written in the INI file; an entry that is never found because it is
// malformed gets a line that says why after its own. Disk space lines are flushed one by one so that the
// reason for refusing to install is on disk even if the run ends badly afterwards.
#include "launch/checkloops.h"

#include <string>

#include "host/text.h"
#include "launch/distcheckpathwrapper.h"
#include "launch/runlog.h"

int RunPathChecks(CheckList& list, RunLog& log) {
    for (unsigned i = 0; i < list.Count(); ++i) {
        DistCheck& check = list.At(i);
        if (check.Test()) {
            log << "Check path [" << i << "] found : " << OneLine(check.Text()) << " (" << check.Number()
                << "). Package already installed\n";
            return 1;
        }
        log << "Check path [" << i << "] failed test : " << OneLine(check.Text()) << " (" << check.Number()
            << ")\n";
        if (const std::string* fault = check.Fault())
            log << "Check path [" << i << "] malformed : " << *fault << "\n";
    }
    log << "Package is not already installed\n";
    return 0;
}

int RunDiskSpaceChecks(CheckList& list, RunLog& log) {
    for (unsigned i = 0; i < list.Count(); ++i) {
        DistCheck& check = list.At(i);
        if (!check.Test()) {
            log << "Disk space check [" << i << "] failed : " << OneLine(check.Text()) << ", "
                << check.Number() << "MB" << Endl;
            if (const std::string* fault = check.Fault())
                log << "Disk space check [" << i << "] malformed : " << *fault << Endl;
            return 0;
        }
        log << "Disk space check [" << i << "] OK : " << OneLine(check.Text()) << ", " << check.Number()
            << "MB" << Endl;
    }
    log << "Disk space check completed successfully\n";
    return 1;
}
