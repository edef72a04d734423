// Sha256File: the file is read in blocks of kFileDigestBlockSize, never more than one byte
// past the caller's limit.
#include "identity/sha256file.h"

#include "identity/blockfile.h"

FileDigest Sha256File(const std::string& path, std::uint64_t limit) {
    BlockFile file;
    return Sha256File(path, limit, file);
}

FileDigest Sha256File(const std::string& path, std::uint64_t limit, BlockFile& file) {
    FileDigest result;
    switch (file.Open(path)) {
    case BlockFile::OpenResult::Opened: break;
    case BlockFile::OpenResult::Missing: result.status = FileDigestStatus::Missing; return result;
    case BlockFile::OpenResult::Unreadable: result.status = FileDigestStatus::Unreadable; return result;
    }

    Sha256 hash;
    unsigned char block[kFileDigestBlockSize];
    for (;;) {
        // Up to one byte past the limit, which is enough to know the file is longer.
        const std::uint64_t room = limit - result.bytesRead + 1;  // 0 only when limit is the maximum
        const std::size_t want = room != 0 && room < sizeof block ? std::size_t(room) : sizeof block;
        const long count = file.Read(block, want);
        if (count < 0) {
            result.status = FileDigestStatus::Unreadable;
            return result;
        }
        result.bytesRead += std::uint64_t(count);
        if (result.bytesRead > limit) {
            result.status = FileDigestStatus::LongerThanLimit;
            return result;
        }
        hash.Update(block, std::size_t(count));
        if (std::size_t(count) < want) break;
    }
    result.status = FileDigestStatus::Hashed;
    result.digest = hash.Final();
    return result;
}
