// The running program's own seal block: kSealBlockSize bytes in its read-only data, empty as
// built. A sealing tool fills it in the executable file, so its content is only known at run
// time.
#ifndef IDENTITY_PROGRAMSEAL_H
#define IDENTITY_PROGRAMSEAL_H

// The first of the block's kSealBlockSize bytes (see identity/sealblock.h for the layout).
const unsigned char* ProgramSealBlock();

#endif
