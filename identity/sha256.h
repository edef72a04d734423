// SHA-256 of byte streams, for the seal that binds a kit's files to its SETUP.EXE. Windows 95
// has no system hash service, so the program carries its own: small and plain, without
// exceptions or allocation, fed incrementally so that files are hashed block by block.
#ifndef IDENTITY_SHA256_H
#define IDENTITY_SHA256_H

#include <cstddef>
#include <cstdint>
#include <string>

struct Sha256Digest {
    static const std::size_t kSize = 32;
    unsigned char bytes[kSize];

    bool operator==(const Sha256Digest& other) const;
    bool operator!=(const Sha256Digest& other) const { return !(*this == other); }
};

class Sha256 {
public:
    static const std::size_t kBlockSize = 64;  // bytes of one compression step

    Sha256() { Reset(); }

    // Starts a new message.
    void Reset();
    // Adds bytes to the message; any split of a message into updates gives the same digest.
    void Update(const void* data, std::size_t size);
    // The digest of the bytes given since the last Reset. The object is then reset.
    Sha256Digest Final();

private:
    void Compress(const unsigned char* block);

    std::uint32_t state_[8];
    std::uint64_t length_;             // bytes of the message so far
    unsigned char pending_[kBlockSize];  // the start of a block not yet compressed
    std::size_t pendingSize_;
};

// The digest of one buffer.
Sha256Digest Sha256Of(const void* data, std::size_t size);

// 64 lower-case hexadecimal digits, as sha256sum prints them.
std::string Sha256Hex(const Sha256Digest& digest);

#endif
