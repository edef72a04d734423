#include "launch/kitseal.h"

#include "host/driveutils.h"
#include "host/text.h"
#include "identity/sealblock.h"
#include "identity/sealcheck.h"
#include "launch/launchscript.h"
#include "launch/messagebox.h"
#include "launch/runlog.h"
#include "launch/runlogtext.h"
#include "launch/runresult.h"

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
    case SealState::Empty: return std::string();
    case SealState::Corrupt: return ProgramFault(kLogSealCorrupt);
    case SealState::UnknownVersion: return ProgramFault(kLogSealUnknownVersion);
    case SealState::Sealed: break;
    }
    if (!files.HoldFolder()) return kLogSealFolderNotHeld;
    SealMismatch mismatch;
    if (CompareSealWithKit(seal, baseName, files, &mismatch, 1) == 0) return std::string();
    return mismatch.file + " " + SealMismatchText(mismatch.reason);
}

unsigned long StopForBrokenSeal(const std::string& fault, int quiet,
                                int (*showMessage)(const std::string& text,
                                                   const std::string& title),
                                RunLog& log) {
    log << kLogKitSealBroken << OneLine(fault) << kLogNothingLaunched << Endl;
    if (PresentMessage(kKitSealBrokenMessage, ShownMessageTitle(std::string()), quiet, showMessage,
                       log) == kBoxNotShown)
        log << kLogSealBoxNotShown;
    return kResultSealBroken;
}
