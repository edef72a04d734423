// The comparison of a seal with a kit's files. Sizes are compared before contents: a file is
// read no further than one byte past its sealed size, so a large replacement costs little.
// An entry's name is copied to a fixed buffer: this runs in SETUP.EXE, where every byte of
// code counts.
#include "identity/sealcheck.h"

#include <cstring>

#include "host/dllloader.h"
#include "identity/translator.h"

namespace {

// Collects mismatches up to the caller's capacity.
class MismatchList {
public:
    MismatchList(SealMismatch* items, std::size_t capacity) : items_(items), capacity_(capacity) {}
    bool Full() const { return count_ >= capacity_; }
    void Add(const char* file, SealMismatchReason reason) {
        if (Full()) return;
        items_[count_].file = file;
        items_[count_].reason = reason;
        ++count_;
    }
    std::size_t Count() const { return count_; }

private:
    SealMismatch* items_;
    std::size_t capacity_;
    std::size_t count_ = 0;
};

// Hashes the file the program reads under `readName` (null: the entry's own name) against the
// entry.
void CompareEntry(const SealEntryView& entry, const char* readName, KitFileAccess& files,
                  MismatchList& list) {
    char ownName[256];  // entry names are at most 255 bytes
    std::memcpy(ownName, entry.name, entry.nameLength);
    ownName[entry.nameLength] = '\0';
    const char* name = readName ? readName : ownName;
    const FileDigest digest = files.Digest(name, entry.size);
    SealMismatchReason reason;
    switch (digest.status) {
    case FileDigestStatus::Missing: reason = SealMismatchReason::Missing; break;
    case FileDigestStatus::Unreadable: reason = SealMismatchReason::Unreadable; break;
    case FileDigestStatus::LongerThanLimit: reason = SealMismatchReason::ChangedSize; break;
    default:
        if (digest.bytesRead != entry.size)
            reason = SealMismatchReason::ChangedSize;
        else if (std::memcmp(digest.digest.bytes, entry.digest, Sha256Digest::kSize) != 0)
            reason = SealMismatchReason::ChangedContent;
        else
            return;
    }
    list.Add(name, reason);
}

}  // namespace

static_assert(kSealableLookupFileCount == Translator::kComponentCount * Translator::kLanguageCount,
              "a seal may name every lookup file");

std::string SealableLookupFileName(int index) {
    return LookupFilePath(std::string(), index / Translator::kLanguageCount,
                          index % Translator::kLanguageCount);
}

const char* SealMismatchText(SealMismatchReason reason) {
    switch (reason) {
    case SealMismatchReason::ChangedSize: return "changed size";
    case SealMismatchReason::ChangedContent: return "changed content";
    case SealMismatchReason::Missing: return "missing";
    case SealMismatchReason::NotNamed: return "not named by the seal";
    case SealMismatchReason::Unreadable: return "cannot be read";
    }
    return "changed";
}

std::size_t CompareSealWithKit(const SealView& seal, const std::string& baseName,
                               KitFileAccess& files, SealMismatch* mismatches,
                               std::size_t capacity) {
    MismatchList list(mismatches, capacity);
    if (seal.State() != SealState::Sealed) return 0;

    // The seal's first entry is its INI; a program renamed since sealing reads another one.
    // The entry is found without regard to letter case, but what is hashed is the file the
    // program reads, by the very name it reads it: on a file system that tells letter case
    // apart (Wine prefers an exact-case name, so do case-sensitive folders and shares), a
    // planted "setup.INI" beside the sealed "SETUP.INI" is what a program started as
    // "setup.exe" would read.
    const std::string ini = SealedIniName(baseName);
    const int iniEntry = seal.Find(ini.c_str());
    if (iniEntry < 0) list.Add(ini.c_str(), SealMismatchReason::NotNamed);

    for (std::size_t i = 0; i < seal.EntryCount() && !list.Full(); ++i)
        CompareEntry(seal.Entry(i), int(i) == iniEntry ? ini.c_str() : nullptr, files, list);

    for (int i = 0; i < kSealableLookupFileCount && !list.Full(); ++i) {
        const std::string name = SealableLookupFileName(i);
        if (seal.Find(name.c_str()) < 0 && files.Exists(name.c_str()))
            list.Add(name.c_str(), SealMismatchReason::NotNamed);
    }
    return list.Count();
}
