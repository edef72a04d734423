/*
 * Turns the program's seal block into the fault that stops a run, or into an empty text when the
 * run goes on. The block is read first, and only a sealed one leads to comparing the kit's files.
 * The first mismatch is reported as its file name and the text of its reason.
 */
#include "launch/kitseal.h"

#include "host/driveutils.h"
#include "identity/sealblock.h"
#include "identity/sealcheck.h"
#include "launch/runlogtext.h"

const char kKitSealBrokenMessage[] =
    "This kit has been changed since it was published, so nothing has been started.\n\n"
    "Please get the kit again from its publisher.";

namespace {

std::string ProgramFault(const char* reason) {
    std::string fault;
    GetProgramFileName(fault, kWithExtension);
    return fault + reason;
}

}  // namespace

std::string FindKitSealFault(const unsigned char* block, const std::string& baseName,
                             KitFileAccess& files) {
    SealView seal;
    switch (seal.Read(block, kSealBlockSize)) {
    // An unsealed program goes on without any file being looked at.
    case SealState::Empty: return std::string();
    case SealState::Corrupt: return ProgramFault(kLogSealCorrupt);
    case SealState::UnknownVersion: return ProgramFault(kLogSealUnknownVersion);
    case SealState::Sealed: break;
    }
    SealMismatch mismatch;
    if (CompareSealWithKit(seal, baseName, files, &mismatch, 1) == 0) return std::string();
    return mismatch.file + " " + SealMismatchText(mismatch.reason);
}
