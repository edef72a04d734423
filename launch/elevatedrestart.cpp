/*
 * Decides whether a run can restart itself elevated, and builds the request for that restart. Both
 * tests refuse on /Q, on the marker or on Elevate off. The first then asks only the system
 * version, and the second asks the token. The request's program and folder go through
 * UniversalPath, and the marker goes after the received command line.
 */
#include "launch/elevatedrestart.h"

#include "host/driveutils.h"
#include "host/ntprivutils.h"
#include "host/winversion.h"
#include "launch/commandline.h"
#include "launch/run.h"

int CouldRestartElevated(const RunStart& start) {
    if (start.quiet || start.restarted || !start.elevate || !IsWindowsNT()) return 0;
    int major, minor;
    GetWindowsVersion(major, minor);
    return major >= 6;
}

// The token tells a limited administrator from Windows Vista on only, so no version is asked.
int MayRestartElevated(const RunStart& start) {
    if (start.quiet || start.restarted || !start.elevate) return 0;
    return IsLimitedAdministrator();
}

std::string OwnProgramPath(const RunStart& start) {
    std::string fileName;
    GetProgramFileName(fileName, kWithExtension);
    return start.moduleFolder + fileName;
}

RestartRequest BuildRestartRequest(const RunStart& start) {
    RestartRequest request;
    request.program = UniversalPath(OwnProgramPath(start));
    request.folder = UniversalPath(start.moduleFolder);
    request.parameters = start.commandLine;
    // The space only separates: an empty command line gives the marker alone, while "/X" gives "/X
    // " followed by the marker.
    if (!request.parameters.empty()) request.parameters += ' ';
    request.parameters += kElevatedMarker;
    request.ownFile = start.ownFile;
    return request;
}
