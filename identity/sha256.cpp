// SHA-256 as FIPS 180-4 defines it, written plainly: one loop of 64 rounds over the eight
// working variables, and a message schedule kept in a ring of 16 words that is extended as
// the rounds need it.
#include "identity/sha256.h"

#include <cstring>

namespace {

const std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
    0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
    0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
    0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
    0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
    0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
    0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

const std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

inline std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

inline std::uint32_t ReadBigEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

inline void WriteBigEndian32(unsigned char* p, std::uint32_t value) {
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

// Schedule word t (t >= 16) from the ring that holds words t-16 to t-1, stored in place of
// word t-16.
inline std::uint32_t NextScheduleWord(std::uint32_t* w, int t) {
    const std::uint32_t w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
    const std::uint32_t s0 = Rotr(w15, 7) ^ Rotr(w15, 18) ^ (w15 >> 3);
    const std::uint32_t s1 = Rotr(w2, 17) ^ Rotr(w2, 19) ^ (w2 >> 10);
    return w[t & 15] += s1 + w[(t - 7) & 15] + s0;
}

}  // namespace

void Sha256::Compress(const unsigned char* block) {
    std::uint32_t w[16];
    std::uint32_t v[8];  // the working variables a to h
    for (int i = 0; i < 8; ++i) v[i] = state_[i];
    // Unrolled whole, the rounds keep the variables in registers and run faster, at five times
    // the code size: worth it natively, not in SETUP.EXE, which is built for size.
#ifndef __OPTIMIZE_SIZE__
#pragma GCC unroll 64
#endif
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t word =
            t < 16 ? (w[t] = ReadBigEndian32(block + 4 * t)) : NextScheduleWord(w, t);
        const std::uint32_t a = v[0], e = v[4];
        const std::uint32_t t1 = v[7] + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) +
                                 ((e & v[5]) ^ (~e & v[6])) + kRoundConstants[t] + word;
        const std::uint32_t t2 =
            (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & v[1]) ^ (a & v[2]) ^ (v[1] & v[2]));
        v[7] = v[6];
        v[6] = v[5];
        v[5] = v[4];
        v[4] = v[3] + t1;
        v[3] = v[2];
        v[2] = v[1];
        v[1] = v[0];
        v[0] = t1 + t2;
    }
    for (int i = 0; i < 8; ++i) state_[i] += v[i];
}

bool Sha256Digest::operator==(const Sha256Digest& other) const {
    return std::memcmp(bytes, other.bytes, kSize) == 0;
}

void Sha256::Reset() {
    std::memcpy(state_, kInitialState, sizeof state_);
    length_ = 0;
    pendingSize_ = 0;
}

void Sha256::Update(const void* data, std::size_t size) {
    if (size == 0) return;  // data may then be null, which memcpy must never be given
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    length_ += size;
    if (pendingSize_ > 0) {
        const std::size_t take = size < kBlockSize - pendingSize_ ? size : kBlockSize - pendingSize_;
        std::memcpy(pending_ + pendingSize_, bytes, take);
        pendingSize_ += take;
        bytes += take;
        size -= take;
        if (pendingSize_ < kBlockSize) return;
        Compress(pending_);
        pendingSize_ = 0;
    }
    for (; size >= kBlockSize; bytes += kBlockSize, size -= kBlockSize) Compress(bytes);
    std::memcpy(pending_, bytes, size);
    pendingSize_ = size;
}

Sha256Digest Sha256::Final() {
    // The message is followed by one 1 bit, zeros up to 8 bytes before a block's end, and its
    // length in bits as a 64-bit big-endian number.
    const std::uint64_t bits = length_ * 8;
    unsigned char padding[kBlockSize + 8] = {0x80};
    const std::size_t zeros = (pendingSize_ < 56 ? 56 : 120) - pendingSize_;
    for (int i = 0; i < 8; ++i) padding[zeros + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Update(padding, zeros + 8);

    Sha256Digest digest;
    for (int i = 0; i < 8; ++i) WriteBigEndian32(digest.bytes + 4 * i, state_[i]);
    Reset();
    return digest;
}

Sha256Digest Sha256Of(const void* data, std::size_t size) {
    Sha256 hash;
    hash.Update(data, size);
    return hash.Final();
}

std::string Sha256Hex(const Sha256Digest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest.bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}
