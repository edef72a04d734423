// Text keys: the 32-bit CRC of a text's bytes that identifies the text in the lookup tables.
// The same key is computed for a source text read from a lookup file and for a text the
// program asks to have translated, so both sides must use exactly this engine.
#ifndef IDENTITY_CHECKSUM_H
#define IDENTITY_CHECKSUM_H

#include <cstddef>
#include <cstdint>

// Table-driven CRC engine, most significant bit first (no reflection), register preset to
// 0xFFFFFFFF and complemented at the end: with the polynomial 0x04C11DB7 this is the CRC-32
// known as BZIP2, not the reflected CRC-32 of zip files.
class Checksum {
public:
    explicit Checksum(std::uint32_t polynomial);

    // CRC of the bytes [data, data + size), each taken as an unsigned value 0-255.
    std::uint32_t Compute(const unsigned char* data, std::size_t size) const;

    std::uint32_t Polynomial() const { return polynomial_; }
    std::uint32_t TableEntry(unsigned index) const { return table_[index & 0xFF]; }

private:
    std::uint32_t table_[256];
    std::uint32_t polynomial_;
};

// The key of a NUL-terminated text: the bytes before its first NUL, exactly as stored (no case
// folding, trimming or code page conversion). The engine behind it is built on the first call.
std::uint32_t TextKey(const char* text);

#endif
