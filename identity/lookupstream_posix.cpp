// LookupStream in the native build: Windows paths are mapped to POSIX ones (backslash becomes
// slash) and the file is read in binary, with the two rules of the Windows text mode applied
// here: CR LF becomes LF, and a Ctrl+Z byte ends the input for good.
#include "identity/lookupstream.h"

#include <unistd.h>

#include "host/nativepath.h"
#include "host/regularfile_posix.h"
#include "identity/blockfile.h"

// Only a regular file is opened, and it is asked before the open: a FIFO would block the
// reader, and a device may act on being opened.
bool LookupStream::Open(const std::string& path) {
    if (file_) return false;
    int fd;
    if (OpenRegularFile(NativePath(path), fd) != RegularFileOpen::Opened) return false;
    if (!(file_ = fdopen(fd, "rb"))) {
        close(fd);
        return false;
    }
    return true;
}

// A duplicate of the held descriptor (it shares the held one's offset, brought back to the
// start first), read in binary with the text-mode rules applied below.
bool LookupStream::OpenHeld(const BlockFile& held) {
    if (file_ || !held.Stream()) return false;
    const int descriptor = dup(fileno(held.Stream()));
    if (descriptor < 0) return false;
    lseek(descriptor, 0, SEEK_SET);
    file_ = fdopen(descriptor, "rb");
    if (!file_) close(descriptor);
    return file_ != nullptr;
}

int LookupStream::ReadTextByte() {
    return TextModeByte(ended_, [this] { return FileByte(); }, [this] { StepBack(); });
}

bool LookupFileExists(const std::string& path) {
    return PathExists(NativePath(path));
}
