#include "launch/elevatedrestart.h"

#include "host/driveutils.h"
#include "host/ntprivutils.h"
#include "launch/commandline.h"
#include "launch/run.h"

int MayRestartElevated(const RunStart& start) {
    if (start.quiet || start.restarted || !start.elevate) return 0;
    return IsLimitedAdministrator();
}

RestartRequest BuildRestartRequest(const RunStart& start) {
    RestartRequest request;
    std::string fileName;
    GetProgramFileName(fileName, kWithExtension);
    request.program = UniversalPath(start.moduleFolder + fileName);
    request.folder = UniversalPath(start.moduleFolder);
    request.parameters = start.commandLine;
    if (!request.parameters.empty()) request.parameters += ' ';
    request.parameters += kElevatedMarker;
    return request;
}
