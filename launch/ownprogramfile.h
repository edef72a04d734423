// The program's own file, held by a run that could restart itself elevated from its start until
// it ends, so that the restart starts the very file that runs: Windows lets a running program's
// file be renamed, and the restart names the program by its path, so another program put under
// that name would be what the consent prompt names and what runs elevated.
#ifndef LAUNCH_OWNPROGRAMFILE_H
#define LAUNCH_OWNPROGRAMFILE_H

#include <string>

#include "identity/blockfile.h"

class OwnProgramFile {
public:
    OwnProgramFile() = default;
    ~OwnProgramFile();
    OwnProgramFile(const OwnProgramFile&) = delete;
    OwnProgramFile& operator=(const OwnProgramFile&) = delete;

    // Opens the file at `path` (the program's own, as the restart names it) for reading, shared
    // for reading alone (a BlockFile): while it is held nobody can write, rename or delete it.
    // Windows build; nothing elsewhere.
    void Hold(const std::string& path);

    // 0 when the restart may start the file at `path`: the file held is the running program
    // (its headers and its seal block are the image's; the base address the loader chose
    // aside) and `path` names that very file. Else the system error code the restart fails
    // with: the one that kept the file from being held, ERROR_FILE_INVALID (1006) when the
    // file is not the running program or `path` names another, or the one met reading it.
    unsigned long RestartFault(const std::string& path) const;

private:
    mutable BlockFile file_;       // held; read again from its start by RestartFault
    unsigned long openError_ = 0;  // why Hold could not open the file
};

#endif
