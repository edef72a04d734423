// SHA-256 of a file, read in blocks. The caller gives the most bytes it expects, so that a
// file much larger than expected (a planted replacement) is noticed after a few kilobytes
// rather than read whole. Only regular files are read: a folder, a device or a pipe of the
// same name is reported at once, and never blocks the reader.
#ifndef IDENTITY_SHA256FILE_H
#define IDENTITY_SHA256FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "identity/sha256.h"

enum class FileDigestStatus {
    Hashed,           // the whole file, at most `limit` bytes, was read: `digest` holds its hash
    LongerThanLimit,  // the file holds more than `limit` bytes; reading stopped after limit + 1
    Missing,          // no object of that name
    Unreadable,       // present but not a regular file that could be read to its end
};

struct FileDigest {
    FileDigestStatus status = FileDigestStatus::Missing;
    std::uint64_t bytesRead = 0;  // bytes taken from the file (the size, when Hashed)
    Sha256Digest digest = {};
};

// Bytes read from the file at a time.
const std::size_t kFileDigestBlockSize = 4096;

// Hashes the file at `path` (a path of the platform the program runs on).
FileDigest Sha256File(const std::string& path, std::uint64_t limit = UINT64_MAX);

class BlockFile;

// The same through the caller's closed BlockFile, which it opens and leaves open: the caller
// keeps the file it hashed (on Windows, nobody can change it while it is open).
FileDigest Sha256File(const std::string& path, std::uint64_t limit, BlockFile& file);

#endif
