// The check loops. Both run whatever checks a list holds, each check's own Test deciding, and
// log the text as written in the INI file; an entry that is never found because it is
// malformed gets a line that says why after its own. That reason quotes the entry once
// expanded, where an environment variable may have brought a line break. A path check that asks
// for a minimum version and finds a lower one says which version it found, so that a log tells
// an absent product from an old one. Disk space lines are flushed one by one so that the reason
// for refusing to install is on disk even if the run ends badly afterwards.
#include "launch/checkloops.h"

#include <string>

#include "host/text.h"
#include "launch/distcheckpathwrapper.h"
#include "launch/runlog.h"
#include "launch/runlogtext.h"

int RunPathChecks(CheckList& list, RunLog& log) {
    for (unsigned i = 0; i < list.Count(); ++i) {
        DistCheck& check = list.At(i);
        if (check.Test()) {
            log << kLogCheckPath << i << kLogCheckPathFound << OneLine(check.Text()) << kLogCheckNumber
                << check.Number() << kLogCheckPathFoundEnd;
            return 1;
        }
        log << kLogCheckPath << i << kLogCheckPathFailed << OneLine(check.Text()) << kLogCheckNumber
            << check.Number() << kLogCheckPathFailedEnd;
        if (const std::string* fault = check.Fault())
            log << kLogCheckPath << i << kLogCheckMalformed << OneLine(*fault) << "\n";
        // The minimum is digits and dots (the entry's parser allows nothing else).
        if (const VersionShortfall* shortfall = check.Shortfall())
            log << kLogCheckPath << i << kLogCheckVersionFound << OneLine(shortfall->found)
                << kLogCheckVersionBelow << shortfall->minimum << kLogCheckPathFailedEnd;
    }
    log << kLogPackageNotInstalled;
    return 0;
}

int RunDiskSpaceChecks(CheckList& list, RunLog& log) {
    for (unsigned i = 0; i < list.Count(); ++i) {
        DistCheck& check = list.At(i);
        if (!check.Test()) {
            log << kLogDiskSpace << i << kLogDiskSpaceFailed << OneLine(check.Text())
                << kLogDiskSpaceSeparator << check.Number() << kLogDiskSpaceUnit << Endl;
            if (const std::string* fault = check.Fault())
                log << kLogDiskSpace << i << kLogCheckMalformed << OneLine(*fault) << Endl;
            return 0;
        }
        log << kLogDiskSpace << i << kLogDiskSpaceOk << OneLine(check.Text()) << kLogDiskSpaceSeparator
            << check.Number() << kLogDiskSpaceUnit << Endl;
    }
    log << kLogDiskSpaceCompleted;
    return 1;
}
