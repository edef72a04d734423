// Sealing an executable's image in memory: the seal block that SETUP.EXE carries in its
// read-only data is found in the image by its marker and filled with the kit's files; no other
// byte changes. A signed image is refused, since the signature covers the block: the order is
// check, seal, then sign. The tools that seal (kitcheck, FIELDTEST) read and write the file
// themselves, each in its own way; what the bytes may be and what they become is decided here.
#ifndef IDENTITY_IMAGESEAL_H
#define IDENTITY_IMAGESEAL_H

#include <cstddef>
#include <string>
#include <vector>

#include "identity/sealblock.h"

// Whether a file's bytes are a PE image with an Authenticode signature: an entry of non-zero
// size in the certificate table slot of the optional header's data directory.
enum class PeSignature { Unsigned, Signed, NotPortableExecutable };
PeSignature AuthenticodeSignatureOf(const std::string& image);

// The largest executable a tool reads to seal; SETUP.EXE is far smaller.
const std::size_t kSealableExecutableLimit = std::size_t(16) << 20;  // whole megabytes

enum class SealExeStatus {
    Sealed,
    Unreadable,        // the tool could not read the file: missing, not a regular file, a
                       // link, hard-linked, too large or unreadable (see fileStatus)
    NotExecutable,     // not a PE image
    Signed,            // already carries a signature
    NoBlock,           // no seal block in the image
    SeveralBlocks,     // the marker more than once: which block the program reads is unknown
    TruncatedBlock,    // the image ends inside the block
    CorruptBlock,      // a block that is neither empty nor a seal of a known version
    NewerBlock,        // a seal of a version this code does not know
    KitDoesNotFit,     // WriteSeal refused the files: see writeResult
    WriteFailed,       // the tool could not write the file, or it did not read back as written
};

struct SealExeResult {
    SealExeStatus status = SealExeStatus::Unreadable;
    std::string fileStatus;           // for Unreadable: "missing", "not a regular file"...
    SealWriteResult writeResult = SealWriteResult::Written;  // for KitDoesNotFit
    std::size_t offset = 0;           // the block's offset in the image, once found
    bool resealed = false;            // the block held a seal before
};

// The seal block in an executable's bytes, found by its marker and read in place (the image
// must outlive it). status is NoBlock, SeveralBlocks or TruncatedBlock when no block could be
// located, CorruptBlock or NewerBlock for a block that is neither empty nor a seal of a known
// version, and Sealed when seal reads as Empty or Sealed.
struct ImageSeal {
    SealExeStatus status = SealExeStatus::NoBlock;
    std::size_t offset = 0;  // the block's offset in the image, once located
    SealView seal;
};
ImageSeal ReadImageSeal(const std::string& image);

// Fills the seal block of `image` with a seal of `files` for a program of base name
// `baseName`, the first file being its INI. Everything is checked first: on any status but
// Sealed the image is left as it was.
SealExeResult SealImage(std::string& image, const std::string& baseName,
                        const std::vector<SealFile>& files);

// One line on why sealing stopped, for a tool's message: "already signed; seal it before
// signing...", ...; empty for Sealed.
std::string SealExeProblem(const SealExeResult& result);

#endif
