// Sealing an executable: the seal block that SETUP.EXE carries in its read-only data is found
// in the file by its marker and filled with the kit's files; no other byte of the file changes.
// The sealed file replaces the original whole (KitFileReplacement), and a symbolic link or a
// file of several hard links is refused, so sealing one kit never writes a file of another. A
// signed executable is refused, since the signature covers the block: the order is check,
// seal, then sign.
#ifndef KITCHECK_SEALEXE_H
#define KITCHECK_SEALEXE_H

#include <cstddef>
#include <string>
#include <vector>

#include "identity/sealblock.h"

// Whether a file's bytes are a PE image with an Authenticode signature: an entry of non-zero
// size in the certificate table slot of the optional header's data directory.
enum class PeSignature { Unsigned, Signed, NotPortableExecutable };
PeSignature AuthenticodeSignatureOf(const std::string& image);

// The largest executable kitcheck reads to seal; SETUP.EXE is far smaller.
const std::size_t kSealableExecutableLimit = std::size_t(16) << 20;  // whole megabytes

enum class SealExeStatus {
    Sealed,
    Unreadable,        // missing, not a regular file, a link, hard-linked, too large or
                       // unreadable: see fileStatus
    NotExecutable,     // not a PE image
    Signed,            // already carries a signature
    NoBlock,           // no seal block in the file
    SeveralBlocks,     // the marker more than once: which block the program reads is unknown
    TruncatedBlock,    // the file ends inside the block
    CorruptBlock,      // a block that is neither empty nor a seal this kitcheck wrote
    NewerBlock,        // a seal of a version this kitcheck does not know
    KitDoesNotFit,     // WriteSeal refused the files: see writeResult
    WriteFailed,       // the file could not be written, or did not read back as written
};

struct SealExeResult {
    SealExeStatus status = SealExeStatus::Unreadable;
    std::string fileStatus;           // for Unreadable: "missing", "not a regular file"...
    SealWriteResult writeResult = SealWriteResult::Written;  // for KitDoesNotFit
    std::size_t offset = 0;           // the block's offset in the file, once found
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

// Fills the seal block of the executable at `path` (a path of the machine kitcheck runs on)
// with a seal of `files` for a program of base name `baseName`, the first file being its INI.
// Everything is checked before anything is written; the sealed image goes to a new file in
// the same folder, which is renamed over the original once it is whole, and the file is read
// back to make sure that nothing but the block changed.
SealExeResult SealExecutable(const std::string& path, const std::string& baseName,
                             const std::vector<SealFile>& files);

// Test seam: when set, asked once the new file holds the first half of the sealed image;
// true stops sealing there as a crash would, the unfinished new file left beside the original.
extern bool (*g_sealCrashesHalfway)(const std::string& newFile);

// One line on why sealing stopped, for kitcheck's message: "already signed: sign after
// sealing", ...; empty for Sealed.
std::string SealExeProblem(const SealExeResult& result);

#endif
