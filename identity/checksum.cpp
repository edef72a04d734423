// The text key engine. Its 256-entry table is computed on the first request for a key, so a
// run in English, which translates nothing, never builds it.
#include "identity/checksum.h"

#include <cstring>

Checksum::Checksum(std::uint32_t polynomial) : polynomial_(polynomial) {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ polynomial : value << 1;
        table_[i] = value;
    }
}

std::uint32_t Checksum::Compute(const unsigned char* data, std::size_t size) const {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table_[(crc >> 24) ^ data[i]];
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t TextKey(const char* text) {
    // Built on first use. The program asks for keys on the main thread only; C++11 also makes
    // this initialisation safe should a second thread ever ask at the same moment.
    static const Checksum engine(0x04C11DB7u);
    return engine.Compute(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}
