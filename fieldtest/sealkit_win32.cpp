/*
 * Seals a kit's copy of SETUP.EXE. It reads the kit's INI and each lookup file that exists, and
 * records each one's name, size and SHA-256. SealImage then writes these entries into the
 * executable's bytes, and the sealed bytes replace the copy on disk. AddFile gathers the entries,
 * and SealKit puts a reason in problem at each failing step.
 */
#include "fieldtest/sealkit_win32.h"

#include "fieldtest/files_win32.h"
#include "identity/imageseal.h"
#include "identity/sealcheck.h"
#include "identity/sha256.h"

namespace {

// Returns false without appending anything when the file cannot be read.
bool AddFile(const FieldKit& kit, const std::string& name, std::vector<SealFile>& files) {
    std::string bytes;
    if (!ReadBytes(kit.Path(name), bytes)) return false;
    files.push_back({name, bytes.size(), Sha256Of(bytes.data(), bytes.size())});
    return true;
}

}  // namespace

bool SealKit(FieldKit& kit, std::string& problem) {
    std::vector<SealFile> files;
    if (!AddFile(kit, SealedIniName(kit.BaseName()), files)) {
        problem = "the kit's INI cannot be read";
        return false;
    }
    for (int i = 0; i < kSealableLookupFileCount; ++i) {
        const std::string name = SealableLookupFileName(i);
        if (kit.Exists(name)) AddFile(kit, name, files);
    }
    std::string image;
    if (!ReadBytes(kit.Path(kit.ExeName()), image)) {
        problem = "the kit's copy of SETUP.EXE cannot be read";
        return false;
    }
    const SealExeResult result = SealImage(image, kit.BaseName(), files);
    if (result.status != SealExeStatus::Sealed) {
        problem = "SETUP.EXE " + SealExeProblem(result);
        return false;
    }
    // The copy on disk is rewritten only after SealImage reports Sealed, so a refused seal leaves
    // the kit's file as it was.
    if (!WriteBytes(kit.Path(kit.ExeName()), image)) {
        problem = "the sealed copy cannot be written";
        return false;
    }
    return true;
}
