// Check folders for the tests that parse or run check lists without caring what the folder
// tokens stand for: the kit in C:\KITS, a Program Files folder that is given, never looked up.
#ifndef TESTS_UNIT_CHECK_FOLDERS_H
#define TESTS_UNIT_CHECK_FOLDERS_H

#include "launch/distcheckpath.h"

inline CheckFolders& TestCheckFolders() {
    static ProgramFilesCache programFiles = GivenProgramFilesFolder("C:\\Program Files");
    static CheckFolders folders = {{"C:\\KITS\\", "C:\\KITS\\"}, &programFiles};
    return folders;
}

#endif
