// The seal of a checked kit: sealing the kit's utility (`kitcheck --seal`) and reading its seal
// back to tell whether it is sealed and whether the seal matches the kit. Both see the kit's
// files as SETUP.EXE's own seal check sees them: its INI and the lookup files of every
// component and language, found in the kit folder without regard to letter case.
#ifndef KITCHECK_KITSEALING_H
#define KITCHECK_KITSEALING_H

#include <string>
#include <vector>

#include "identity/sealblock.h"
#include "identity/sealcheck.h"
#include "kitcheck/findings.h"
#include "kitcheck/kitmodel.h"

// The outcome of sealing.
struct KitSealing {
    bool sealed = false;
    std::string executable;      // the utility's path on this machine; empty when the kit has none
    std::string problem;         // why nothing was sealed: "the kit has errors", ...
    std::vector<SealFile> files; // what was sealed (or would have been), the INI first
};

// Seals the kit's utility in place with its INI and every lookup file it holds, named as
// SETUP.EXE names them. Nothing is written when the kit has no utility, a file to seal is not
// a regular file or cannot be read, or SealExecutable refuses (a signed executable, a block
// that is damaged or of a newer version, a kit that does not fit...).
KitSealing SealKit(const Kit& kit);

// The seal of the kit's utility as kitcheck reports it.
enum class KitSealState {
    NoExecutable,  // the kit holds no utility of its name
    Unknown,       // the utility is there, but no seal block could be read from it (the
                   // marker twice, damaged or cut off, too large, unreadable): see detail
    Unsealed,      // an empty block: the utility runs whatever the kit holds
    Sealed,        // a seal: see files and mismatches
    Damaged,       // a block SETUP.EXE cannot read: it launches nothing
    Newer,         // a seal of a version this kitcheck does not know (nor a SETUP.EXE as old)
};

// "no-executable", "unknown", "unsealed", "sealed", "damaged", "newer".
const char* KitSealStateName(KitSealState state);

struct KitSealReport {
    KitSealState state = KitSealState::NoExecutable;
    std::string executable;       // the utility's path on this machine, when the kit holds it
    std::string detail;           // for Unknown: why ("holds no seal block", "missing"...)
    bool isSigned = false;        // the utility carries an Authenticode signature
    bool sealedNow = false;       // this run of kitcheck sealed it
    std::vector<SealFile> files;  // for Sealed: the files the seal names, in its order
    std::vector<SealMismatch> mismatches;  // for Sealed: every difference, in SETUP.EXE's order
};

// Reads the seal of the kit's utility and compares it with the kit's files, as SETUP.EXE does
// before it reads anything of its kit; every mismatch is listed, the first being the one
// SETUP.EXE logs.
KitSealReport ExamineKitSeal(const Kit& kit);

// Findings: a seal that does not match the kit (KC111, one per mismatch, on the file that
// differs) and a block SETUP.EXE cannot read (KC112, on the utility): with either, SETUP.EXE
// launches nothing; and a utility whose seal kitcheck cannot verify (KC113: no block could be
// read from its file), which SETUP.EXE, reading the block in its own image, may still run.
void LintKitSeal(const Kit& kit, const KitSealReport& seal, FindingList& findings);

// Findings: a temporary copy that a sealing which never ended left in the kit folder (KC226,
// one per file), under the names of either system's kitcheck.
void LintSealLeftovers(const Kit& kit, FindingList& findings);

#endif
