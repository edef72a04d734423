// Fuzz target for the seal block reader and finder. The input, after the marker, is read as
// a block from an exactly sized heap buffer (any read past it is caught by AddressSanitizer):
// a Sealed block must be exactly what the writer makes of the seal it reads, its entries
// inside the block and found by name, and a kit holding exactly the sealed files must show no
// mismatch; an Empty block must be the writer's empty block. The finder must agree with a
// plain search for the marker in the input as it is and with a block placed in it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzcheck.h"
#include "identity/sealblock.h"
#include "identity/sealcheck.h"

namespace {

// A kit that holds exactly the files a seal names, and no other.
class SealedKit : public KitFileAccess {
public:
    explicit SealedKit(const SealView& seal) : seal_(seal) {}
    bool Exists(const char* name) override { return seal_.Find(name) >= 0; }
    FileDigest Digest(const char* name, std::uint64_t limit) override {
        const int index = seal_.Find(name);
        FUZZ_CHECK(index >= 0);
        const SealEntryView entry = seal_.Entry(std::size_t(index));
        FUZZ_CHECK(limit == entry.size);
        ++digested;
        FileDigest digest;
        digest.status = FileDigestStatus::Hashed;
        digest.bytesRead = entry.size;
        digest.digest = entry.Digest();
        return digest;
    }
    std::size_t digested = 0;

private:
    const SealView& seal_;
};

void CheckBlock(const std::vector<unsigned char>& block) {
    SealView seal;
    const SealState state = seal.Read(block.data(), block.size());
    FUZZ_CHECK(state == seal.State());
    if (state == SealState::Empty) {
        std::vector<unsigned char> empty(kSealBlockSize);
        WriteEmptySeal(empty.data());
        FUZZ_CHECK(block == empty);
    }
    if (state != SealState::Sealed) {
        FUZZ_CHECK(seal.EntryCount() == 0);
        return;
    }

    FUZZ_CHECK(seal.EntryCount() >= 1 && seal.EntryCount() <= kMaxSealEntries);
    std::vector<SealFile> files;
    for (std::size_t i = 0; i < seal.EntryCount(); ++i) {
        const SealEntryView entry = seal.Entry(i);
        FUZZ_CHECK(entry.name > block.data() && entry.digest + Sha256Digest::kSize <= block.data() + block.size());
        FUZZ_CHECK(seal.Find(entry.Name().c_str()) == int(i));
        files.push_back({entry.Name(), entry.size, entry.Digest()});
    }
    std::vector<unsigned char> rewritten(kSealBlockSize);
    FUZZ_CHECK(WriteSeal(seal.BaseName(), files, rewritten.data()) == SealWriteResult::Written);
    FUZZ_CHECK(rewritten == block);

    SealedKit kit(seal);
    std::vector<SealMismatch> mismatches(kMaxSealEntries + 30);
    const std::size_t count = CompareSealWithKit(seal, seal.BaseName(), kit, mismatches.data(), mismatches.size());
    FUZZ_CHECK(count == 0);
    FUZZ_CHECK(kit.digested == seal.EntryCount());
}

std::size_t MarkerCount(const std::vector<unsigned char>& image, std::size_t& first) {
    unsigned char marker[kSealMarkerSize];
    SealMarker(marker);
    std::size_t count = 0;
    for (std::size_t at = 0; at + kSealMarkerSize <= image.size(); ++at) {
        if (std::memcmp(&image[at], marker, kSealMarkerSize) == 0 && count++ == 0) first = at;
    }
    return count;
}

void CheckFinder(const std::vector<unsigned char>& image) {
    std::size_t first = 0;
    const std::size_t count = MarkerCount(image, first);
    const SealLocation location = FindSealBlock(image.data(), image.size());
    using R = SealLocation::Result;
    if (count == 0) {
        FUZZ_CHECK(location.result == R::NotFound);
    } else if (count > 1) {
        FUZZ_CHECK(location.result == R::Several && location.offset == first);
    } else {
        FUZZ_CHECK(location.offset == first);
        FUZZ_CHECK(location.result == (image.size() - first >= kSealBlockSize ? R::Found : R::Truncated));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input as a block behind the marker, cut or padded with zeros to the block's size.
    std::vector<unsigned char> block(kSealBlockSize, 0);
    SealMarker(block.data());
    const std::size_t body = size < kSealBlockSize - kSealMarkerSize ? size : kSealBlockSize - kSealMarkerSize;
    if (body > 0) std::memcpy(block.data() + kSealMarkerSize, data, body);
    CheckBlock(block);

    // The input read as it stands: shorter than a block, or without the marker, it is Corrupt.
    const std::vector<unsigned char> raw(data, data + size);
    SealView seal;
    const SealState state = seal.Read(raw.data(), raw.size());
    if (size < kSealBlockSize) FUZZ_CHECK(state == SealState::Corrupt);

    // The finder on the input, and on the input with the block placed at a chosen offset.
    CheckFinder(raw);
    if (size > 0) {
        std::vector<unsigned char> image(raw);
        const std::size_t at = data[0] * (size / 256 + 1) % (size + 1);
        image.insert(image.begin() + std::ptrdiff_t(at), block.begin(), block.end());
        CheckFinder(image);
    }
    return 0;
}
