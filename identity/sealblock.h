// The seal block: a fixed-size area in SETUP.EXE's read-only data that a sealing tool fills
// with the names, sizes and SHA-256 digests of the kit's INI and lookup files, so that the
// executable's signature covers them. The program refers to its own block by symbol; a tool
// finds it in the file by its marker, which appears nowhere else in the image.
//
// Layout, every number little-endian:
//   offset  size  field
//   0       16    marker (the bitwise complement of kSealMarkerComplement)
//   16      4     version: 0 for an empty block (an unsealed program), kSealVersion when sealed
//   20      4     block size: kSealBlockSize, in the empty block as well
//   24      4     entry count: 0 when empty, 1 to kMaxSealEntries when sealed
//   28            entries, one after another: 1-byte name length (1-255), the name's bytes,
//                 4-byte file size, 32-byte SHA-256. The first entry is the INI, named after
//                 the base name the seal was made for: the base name + ".INI".
//   then zero bytes up to the end of the block (in the empty block: everything from offset 24)
//
// Names are plain file names of the kit's folder in the ANSI code page: no control
// characters, none of \ / : * ? " < > |, no trailing dot or blank, and no two equal without
// regard to ASCII letter case. The block holds the INI and the lookup files of all 4
// components in all 7 languages for any base name of up to kSealBaseNameRoom characters
// (the executable's size is what limits the block); a longer base name fits with fewer files.
#ifndef IDENTITY_SEALBLOCK_H
#define IDENTITY_SEALBLOCK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "identity/sha256.h"

const std::size_t kSealBlockSize = 1536;
const std::size_t kSealMarkerSize = 16;
const std::size_t kSealHeaderSize = 28;  // marker, version, block size, entry count
const std::uint32_t kSealVersion = 1;
// 28 + (1 + 74 + 4 + 36) + 21 * (1 + 12 + 36) + 7 * (1 + 15 + 36) = 1536: the INI and the
// lookup files of the three components with six-letter stems and of RedOVuzev.
const std::size_t kSealBaseNameRoom = 74;
// The most entries the block can hold: each takes at least 38 bytes (a one-letter name).
const std::size_t kMaxSealEntries = (kSealBlockSize - kSealHeaderSize) / 38;

// The marker ("KitSeal", a Ctrl+Z byte and eight random bytes), stored complemented so that
// no code or data of the finder ever holds the marker's own bytes; only a block does.
constexpr unsigned char kSealMarkerComplement[kSealMarkerSize] = {
    0xB4, 0x96, 0x8B, 0xAC, 0x9A, 0x9E, 0x93, 0xE5,
    0x3C, 0xA5, 0xE1, 0x68, 0x94, 0x0F, 0xD7, 0x2B};

// The marker's bytes (bitwise complement of kSealMarkerComplement), computed at run time.
void SealMarker(unsigned char marker[kSealMarkerSize]);

enum class SealState {
    Empty,           // an unsealed program
    Sealed,          // a well-formed seal of a known version
    UnknownVersion,  // a version this code does not know
    Corrupt,         // anything else: wrong size field, bad names, bytes past the entries...
};

// One entry of a read seal; its pointers lead into the block.
struct SealEntryView {
    const unsigned char* name;
    std::size_t nameLength;
    std::uint32_t size;
    const unsigned char* digest;  // Sha256Digest::kSize bytes

    std::string Name() const { return std::string(reinterpret_cast<const char*>(name), nameLength); }
    Sha256Digest Digest() const;
};

// A seal read in place: nothing is copied, so the block must outlive the view.
class SealView {
public:
    // Reads `size` bytes at `block` (only the first kSealBlockSize are looked at; fewer make
    // the block Corrupt). Any bytes give a state; only a Sealed view has entries.
    SealState Read(const unsigned char* block, std::size_t size);

    SealState State() const { return state_; }
    // The first entry's name less ".INI"; empty unless Sealed.
    std::string BaseName() const;
    std::size_t EntryCount() const { return count_; }
    SealEntryView Entry(std::size_t index) const;
    // The index of the entry named `name` (NUL-terminated) without regard to ASCII letter
    // case, or -1.
    int Find(const char* name) const;

private:
    const unsigned char* block_ = nullptr;
    SealState state_ = SealState::Corrupt;
    std::size_t count_ = 0;
    std::uint16_t offsets_[kMaxSealEntries] = {};  // where each entry's name length byte is
};

// A file to seal.
struct SealFile {
    std::string name;
    std::uint64_t size;
    Sha256Digest digest;
};

enum class SealWriteResult {
    Written,
    BadBaseName,     // empty, longer than 251 characters, or not a plain file name
    BadFileName,     // a name that is empty, too long or not a plain file name
    DuplicateName,   // two names equal without regard to letter case
    IniNotFirst,     // the first file is not the base name + ".INI"
    FileTooLarge,    // a size of 4 GB or more
    DoesNotFit,      // more than the block holds
};

// Fills the kSealBlockSize bytes at `block` with a seal of these files for `baseName`, the
// first file being its INI. On any result but Written the block is left untouched.
SealWriteResult WriteSeal(const std::string& baseName, const std::vector<SealFile>& files,
                          unsigned char* block);

// Fills the kSealBlockSize bytes at `block` with an empty block, as an unsealed program has.
void WriteEmptySeal(unsigned char* block);

// Where the block lies in a file's bytes.
struct SealLocation {
    enum class Result {
        Found,      // exactly one marker, with a whole block after it
        NotFound,   // no marker
        Several,    // more than one marker: no tool can know which block the program reads
        Truncated,  // one marker, but the bytes end before the block does
    };
    Result result;
    std::size_t offset;  // the marker's offset when Found or Truncated
};

SealLocation FindSealBlock(const unsigned char* image, std::size_t size);

#endif
