// The seal block built into the program, empty. Its object has C linkage under a fixed name
// so that the build can keep it in SETUP.EXE even while no code reads it.
#include "identity/programseal.h"

#include "identity/sealblock.h"

struct SealBlockImage {
    unsigned char bytes[kSealBlockSize];
};

namespace {

constexpr SealBlockImage EmptySealBlock() {
    SealBlockImage block{};
    for (std::size_t i = 0; i < kSealMarkerSize; ++i)
        block.bytes[i] = static_cast<unsigned char>(~kSealMarkerComplement[i]);
    // The block size field at offset 20, little-endian.
    for (std::size_t i = 0; i < 4; ++i)
        block.bytes[20 + i] = static_cast<unsigned char>(kSealBlockSize >> (8 * i));
    return block;
}

}  // namespace

// Constant-initialised and const: the compiler puts it in the read-only data, marker first.
extern "C" const SealBlockImage ProgramSealBlockImage = EmptySealBlock();

const unsigned char* ProgramSealBlock() {
    const unsigned char* block = ProgramSealBlockImage.bytes;
    // The sealing tool changes these bytes in the file after the build. Hide the pointer's
    // origin from the optimiser, which would otherwise answer reads through it from the
    // empty initialiser above.
    asm("" : "+r"(block));
    return block;
}
