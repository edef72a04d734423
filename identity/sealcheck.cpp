// The comparison of a seal with a kit's files. Sizes are compared before contents: a file is
// read no further than one byte past its sealed size, so a large replacement costs little.
#include "identity/sealcheck.h"

#include "host/dllloader.h"
#include "identity/translator.h"

namespace {

// Collects mismatches up to the caller's capacity.
class MismatchList {
public:
    MismatchList(SealMismatch* items, std::size_t capacity) : items_(items), capacity_(capacity) {}
    bool Full() const { return count_ >= capacity_; }
    void Add(const std::string& file, SealMismatchReason reason) {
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

void CompareEntry(const SealEntryView& entry, KitFileAccess& files, MismatchList& list) {
    const std::string name = entry.Name();
    const FileDigest digest = files.Digest(name, entry.size);
    switch (digest.status) {
    case FileDigestStatus::Missing: list.Add(name, SealMismatchReason::Missing); return;
    case FileDigestStatus::Unreadable: list.Add(name, SealMismatchReason::Unreadable); return;
    case FileDigestStatus::LongerThanLimit: list.Add(name, SealMismatchReason::ChangedSize); return;
    case FileDigestStatus::Hashed: break;
    }
    if (digest.bytesRead != entry.size)
        list.Add(name, SealMismatchReason::ChangedSize);
    else if (digest.digest != entry.Digest())
        list.Add(name, SealMismatchReason::ChangedContent);
}

}  // namespace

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
    const std::string ini = baseName + ".INI";
    if (seal.Find(ini) < 0) list.Add(ini, SealMismatchReason::NotNamed);

    for (std::size_t i = 0; i < seal.EntryCount() && !list.Full(); ++i)
        CompareEntry(seal.Entry(i), files, list);

    for (int component = 0; component < Translator::kComponentCount; ++component) {
        for (int language = 0; language < Translator::kLanguageCount && !list.Full(); ++language) {
            const std::string name =
                std::string(ComponentName(component)) + LanguageCode(language) + ".LKP";
            if (seal.Find(name) < 0 && files.Exists(name))
                list.Add(name, SealMismatchReason::NotNamed);
        }
    }
    return list.Count();
}
