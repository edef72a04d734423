// Sealing and reading back the seal of a checked kit, through the kit folder as kitcheck sees
// it (names matched without regard to letter case, regular files only).
#include "kitcheck/kitsealing.h"

#include <cstring>
#include <string>

#include "host/driveutils.h"
#include "identity/sha256file.h"
#include "kitcheck/kitfile.h"
#include "kitcheck/kitplatform.h"
#include "kitcheck/sealexe.h"

namespace {

// The kit folder for CompareSealWithKit, as Windows would show it to SETUP.EXE.
class CheckedKitFiles : public KitFileAccess {
public:
    explicit CheckedKitFiles(const std::string& folder) : folder_(folder) {}

    bool Exists(const char* name) override {
        std::string path;
        KitPathKind kind;
        return ResolveKitName(folder_, name, path, kind);
    }

    FileDigest Digest(const char* name, std::uint64_t limit) override {
        std::string path;
        KitPathKind kind;
        if (!ResolveKitName(folder_, name, path, kind)) return FileDigest();
        return Sha256File(path, limit);
    }

private:
    std::string folder_;
};

std::string BaseNameOf(const Kit& kit) { return FileNameOfPath(kit.utility, kWithoutExtension); }

// The utility's path in the kit, when the kit holds something of its name.
bool FindExecutable(const Kit& kit, std::string& path) {
    KitPathKind kind;
    return ResolveKitName(kit.folder, kit.utility, path, kind);
}

// One file to seal, hashed whole; false with a reason when it is no regular file or cannot be
// read to its end.
bool AddSealFile(const std::string& name, const std::string& path, KitPathKind kind,
                 std::vector<SealFile>& files, std::string& problem) {
    if (kind != KitPathKind::File) {
        problem = name + " is not a regular file";
        return false;
    }
    const FileDigest digest = Sha256File(path);
    if (digest.status != FileDigestStatus::Hashed) {
        problem = name + " cannot be read";
        return false;
    }
    files.push_back({name, digest.bytesRead, digest.digest});
    return true;
}

// The INI, then every lookup file of the kit, named as SETUP.EXE names them.
bool CollectSealFiles(const Kit& kit, std::vector<SealFile>& files, std::string& problem) {
    if (!AddSealFile(SealedIniName(BaseNameOf(kit)), kit.iniPath, KitPathKindOf(kit.iniPath),
                     files, problem))
        return false;
    for (int i = 0; i < kSealableLookupFileCount; ++i) {
        const std::string name = SealableLookupFileName(i);
        std::string path;
        KitPathKind kind;
        if (ResolveKitName(kit.folder, name, path, kind) &&
            !AddSealFile(name, path, kind, files, problem))
            return false;
    }
    return true;
}

std::string MismatchText(const SealMismatch& mismatch) {
    return mismatch.file + " " + SealMismatchText(mismatch.reason);
}

// The detail of an unknown seal as the predicate of a sentence on the utility.
std::string UnverifiableReason(const std::string& detail) {
    for (const char* verb : {"holds ", "ends ", "cannot "})
        if (detail.compare(0, std::strlen(verb), verb) == 0) return detail;
    return "is " + detail;
}

}  // namespace

KitSealing SealKit(const Kit& kit) {
    KitSealing sealing;
    if (!FindExecutable(kit, sealing.executable)) {
        sealing.executable.clear();
        sealing.problem = "the kit holds no " + kit.utility;
        return sealing;
    }
    if (!CollectSealFiles(kit, sealing.files, sealing.problem)) return sealing;
    const SealExeResult result = SealExecutable(sealing.executable, BaseNameOf(kit), sealing.files);
    sealing.sealed = result.status == SealExeStatus::Sealed;
    sealing.problem = SealExeProblem(result);
    return sealing;
}

const char* KitSealStateName(KitSealState state) {
    switch (state) {
    case KitSealState::NoExecutable: return "no-executable";
    case KitSealState::Unknown: return "unknown";
    case KitSealState::Unsealed: return "unsealed";
    case KitSealState::Sealed: return "sealed";
    case KitSealState::Damaged: return "damaged";
    case KitSealState::Newer: return "newer";
    }
    return "unknown";
}

KitSealReport ExamineKitSeal(const Kit& kit) {
    KitSealReport report;
    if (!FindExecutable(kit, report.executable)) {
        report.executable.clear();
        return report;
    }
    report.state = KitSealState::Unknown;
    std::string image;
    const KitFileStatus read = ReadKitFile(report.executable, kSealableExecutableLimit, image);
    if (read != KitFileStatus::Read) {
        report.detail =
            read == KitFileStatus::TooLarge
                ? "larger than " + std::to_string(kSealableExecutableLimit >> 20) + " MB"
                : std::string(KitFileStatusText(read));
        return report;
    }
    report.isSigned = AuthenticodeSignatureOf(image) == PeSignature::Signed;

    const ImageSeal block = ReadImageSeal(image);
    switch (block.status) {
    case SealExeStatus::CorruptBlock: report.state = KitSealState::Damaged; return report;
    case SealExeStatus::NewerBlock: report.state = KitSealState::Newer; return report;
    case SealExeStatus::Sealed: break;
    default: {
        SealExeResult problem;  // the reason in SealExecutable's words
        problem.status = block.status;
        report.detail = SealExeProblem(problem);
        return report;
    }
    }
    const SealView& seal = block.seal;
    if (seal.State() == SealState::Empty) {
        report.state = KitSealState::Unsealed;
        return report;
    }
    report.state = KitSealState::Sealed;
    for (std::size_t i = 0; i < seal.EntryCount(); ++i) {
        const SealEntryView entry = seal.Entry(i);
        report.files.push_back({entry.Name(), entry.size, entry.Digest()});
    }
    // Room for every difference: each sealed file, the INI of another base name and every
    // lookup file name.
    std::vector<SealMismatch> mismatches(seal.EntryCount() + 1 + kSealableLookupFileCount);
    CheckedKitFiles files(kit.folder);
    mismatches.resize(CompareSealWithKit(seal, BaseNameOf(kit), files, mismatches.data(),
                                         mismatches.size()));
    report.mismatches = std::move(mismatches);
    return report;
}

void LintKitSeal(const Kit& kit, const KitSealReport& seal, FindingList& findings) {
    const std::string& utility = kit.utility;
    switch (seal.state) {
    case KitSealState::Sealed:
        for (const SealMismatch& mismatch : seal.mismatches) {
            std::string path;
            KitPathKind kind;
            if (!ResolveKitName(kit.folder, mismatch.file, path, kind))
                path = JoinKitPath(kit.folder, mismatch.file);
            findings.Add(FindingCode::KC111, path, 0, 0,
                         "the seal of " + utility + " does not match the kit: " +
                             MismatchText(mismatch) + "; " + utility + " launches nothing",
                         "seal the kit again (kitcheck --seal) and sign " + utility +
                             " again, or put back the file that was sealed");
        }
        break;
    case KitSealState::Damaged:
        findings.Add(FindingCode::KC112, seal.executable, 0, 0,
                     utility + "'s seal block is damaged: " + utility + " launches nothing",
                     "take " + utility + " from the build again, then seal and sign it");
        break;
    case KitSealState::Newer:
        findings.Add(FindingCode::KC219, seal.executable, 0, 0,
                     utility + " carries a seal of a version this kitcheck does not know: it "
                               "cannot tell whether the seal matches",
                     "check the kit with the kitcheck of the build that made " + utility);
        break;
    case KitSealState::Unknown:
        // SETUP.EXE finds its block through its own image, not by searching its file, so it
        // may run such a kit or refuse it: what kitcheck can say is that it cannot verify it.
        findings.Add(FindingCode::KC113, seal.executable, 0, 0,
                     "the seal of " + utility + " cannot be verified: " + utility + " " +
                         UnverifiableReason(seal.detail),
                     "take " + utility + " from the build again, then seal and sign it");
        break;
    case KitSealState::NoExecutable:
    case KitSealState::Unsealed:
        break;
    }
}

void LintSealLeftovers(const Kit& kit, FindingList& findings) {
    std::vector<KitFolderEntry> entries;
    if (!ListKitFolder(kit.folder, entries)) return;
    for (const KitFolderEntry& entry : entries) {
        std::string original;
        if (entry.kind != KitPathKind::File || !IsReplacementLeftover(entry.name, original))
            continue;
        findings.Add(FindingCode::KC226, JoinKitPath(kit.folder, entry.name), 0, 0,
                     entry.name + " is a temporary copy of " + original +
                         " that an interrupted kitcheck --seal left: it would be shipped with "
                         "the kit",
                     "delete it");
    }
}
