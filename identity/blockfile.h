// A regular file opened for reading in blocks. Opening refuses anything else under the name
// (a folder, a device, a pipe) without waiting on it, so a reader given a kit's file names
// can neither block nor hash the wrong kind of object. On Windows, while it is open, other
// processes may read the file but neither write, rename nor delete it: what was read is what
// stays under the name for as long as the file is held open.
#ifndef IDENTITY_BLOCKFILE_H
#define IDENTITY_BLOCKFILE_H

#include <cstddef>
#include <cstdio>
#include <string>

class BlockFile {
public:
    // Unreadable: present, but not a regular file, or it could not be opened.
    enum class OpenResult { Opened, Missing, Unreadable };

    BlockFile() = default;
    ~BlockFile();
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    // Opens the file at `path`, a path of the platform the program runs on; platform-specific.
    OpenResult Open(const std::string& path);

    // Closes the file, if one is open.
    void Close();

    // Up to `size` bytes into `buffer`: the count read (less than `size` only at the end of
    // the file), or -1 on a read error.
    long Read(void* buffer, std::size_t size);

    // The C runtime stream of the open file (null when none is open), for a second reader of
    // the same file (LookupStream::OpenHeld).
    std::FILE* Stream() const { return file_; }

private:
    std::FILE* file_ = nullptr;
};

#endif
