// Comparing a kit's files with its seal: the INI the program reads, every file the seal
// names, and every lookup file the kit ships, which the seal must name as well (a lookup file
// added to a kit changes its language). The files are reached through KitFileAccess, so the
// program, the sealing tool and the tests each bring their own.
#ifndef IDENTITY_SEALCHECK_H
#define IDENTITY_SEALCHECK_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "identity/sealblock.h"
#include "identity/sha256file.h"

// The files of one kit folder, by plain file name (NUL-terminated); letter case is the file
// system's business.
class KitFileAccess {
public:
    virtual ~KitFileAccess() {}
    // Whether anything of this name exists in the folder (a file, a folder, a device...).
    virtual bool Exists(const char* name) = 0;
    // The file's digest as Sha256File gives it, reading at most limit + 1 bytes.
    virtual FileDigest Digest(const char* name, std::uint64_t limit) = 0;
    // Called by the program before it compares its kit with its seal: a reader that keeps the
    // files it hashed may keep the folder too, so that it cannot be renamed and replaced
    // meanwhile. False when the folder cannot be held; the program then reads no file.
    virtual bool HoldFolder() { return true; }
};

// The files a seal of a kit names: its INI, then the lookup files it holds, any of these
// (every component in every language), in this order.
inline std::string SealedIniName(const std::string& baseName) { return baseName + ".INI"; }
const int kSealableLookupFileCount = 4 * 7;
std::string SealableLookupFileName(int index);

enum class SealMismatchReason {
    ChangedSize,     // the file's size differs from the sealed one
    ChangedContent,  // same size, different SHA-256
    Missing,         // the seal names it, the kit has no such file
    NotNamed,        // the kit has it and the program would read it, the seal does not name it
    Unreadable,      // present but not a file that could be read
};

// "changed size", "changed content", "missing", "not named by the seal", "cannot be read".
const char* SealMismatchText(SealMismatchReason reason);

struct SealMismatch {
    std::string file;
    SealMismatchReason reason;
};

// Compares a Sealed seal with the kit of a program whose base name is `baseName` (it reads
// baseName + ".INI"), in this order: that INI, when the seal was made for another base name;
// the sealed files in the seal's order; the lookup files present that the seal does not name.
// The seal's entry for the INI is found without regard to letter case, and the file hashed
// for it, and named in its mismatch, is baseName + ".INI": the one the program reads.
// Stores the mismatches in `mismatches` and stops at `capacity` of them: a capacity of 1
// reads no file after the first mismatch. Returns how many were stored; a seal that is not
// Sealed gives none, so the caller decides about empty and broken blocks first.
std::size_t CompareSealWithKit(const SealView& seal, const std::string& baseName,
                               KitFileAccess& files, SealMismatch* mismatches,
                               std::size_t capacity);

#endif
