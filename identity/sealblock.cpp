// Reading, writing and finding the seal block. The reader takes any bytes: every length is
// checked against the block's end before it is used, and a block it accepts is exactly what
// the writer makes of the same seal, so nothing unchecked can hide in it.
#include "identity/sealblock.h"

#include <cstring>

namespace {

const std::size_t kVersionOffset = 16;
const std::size_t kBlockSizeOffset = 20;
const std::size_t kCountOffset = 24;
// The 4-byte size and 32-byte digest after each name: an entry named "A.INI" takes 1 + 5 + 36 = 42
// bytes.
const std::size_t kEntryFixedSize = 4 + Sha256Digest::kSize;  // size and digest after the name
const char kIniSuffix[] = ".INI";
// sizeof counts the terminating NUL, so this is 4.
const std::size_t kIniSuffixLength = sizeof kIniSuffix - 1;

// Least significant byte first: the bytes 00 06 00 00 give 0x600, that is 1536.
std::uint32_t ReadLittleEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void WriteLittleEndian32(unsigned char* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A name Windows would take as one file of the folder, exactly as written: no path
// separator, drive, wildcard or control character, and no trailing dot or blank (which
// Windows strips, so the name would not be the file's).
bool IsPlainFileName(const unsigned char* name, std::size_t length) {
    // The empty name is refused here, which also keeps the last-byte test below within the name.
    if (length == 0) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = name[i];
        // Bytes of 0x80 and above pass, so names using the upper half of the ANSI code page are
        // accepted.
        if (c < 0x20) return false;
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
            return false;
    }
    return name[length - 1] != '.' && name[length - 1] != ' ';
}

unsigned char AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

bool SameIgnoringAsciiCase(const unsigned char* a, const unsigned char* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

bool SameName(const unsigned char* a, std::size_t aLength, const unsigned char* b,
              std::size_t bLength) {
    return aLength == bLength && SameIgnoringAsciiCase(a, b, aLength);
}

// Whether the plain file name `name` is a base name, itself a plain file name, followed by
// ".INI", letter case aside.
bool IsIniName(const unsigned char* name, std::size_t length) {
    // The length test keeps the base non-empty: ".INI" alone fails, while "Kit.ini" (7 bytes)
    // passes with the base "Kit".
    return length > kIniSuffixLength && IsPlainFileName(name, length - kIniSuffixLength) &&
           SameIgnoringAsciiCase(reinterpret_cast<const unsigned char*>(kIniSuffix),
                                 name + length - kIniSuffixLength, kIniSuffixLength);
}

const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

bool AllZero(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

}  // namespace

void SealMarker(unsigned char marker[kSealMarkerSize]) {
    // Read through a volatile reference, so the compiler cannot fold the complement back
    // into a constant holding the marker itself.
    const volatile unsigned char* complement = kSealMarkerComplement;
    for (std::size_t i = 0; i < kSealMarkerSize; ++i)
        marker[i] = static_cast<unsigned char>(~complement[i]);
}

Sha256Digest SealEntryView::Digest() const {
    Sha256Digest result;
    std::memcpy(result.bytes, digest, Sha256Digest::kSize);
    return result;
}

SealState SealView::Read(const unsigned char* block, std::size_t size) {
    block_ = block;
    // Reset ahead of every check, so a reused view that fails keeps no entries of an earlier
    // Sealed read; count_ is set only at the very end.
    count_ = 0;
    state_ = SealState::Corrupt;
    if (!block || size < kSealBlockSize) return state_;

    unsigned char marker[kSealMarkerSize];
    SealMarker(marker);
    if (std::memcmp(block, marker, kSealMarkerSize) != 0) return state_;
    if (ReadLittleEndian32(block + kBlockSizeOffset) != kSealBlockSize) return state_;
    const std::uint32_t version = ReadLittleEndian32(block + kVersionOffset);
    // Version 0 is Empty only when every byte from the entry count to the block's end is zero;
    // anything else there makes it Corrupt.
    if (version == 0) {
        if (AllZero(block + kCountOffset, kSealBlockSize - kCountOffset)) state_ = SealState::Empty;
        return state_;
    }
    // An unknown version is reported before the count or the entries are read, so its view has no
    // entries.
    if (version != kSealVersion) return state_ = SealState::UnknownVersion;

    const std::uint32_t count = ReadLittleEndian32(block + kCountOffset);
    // The bound keeps offsets_ in range: kMaxSealEntries is (1536 - 28) / 38 = 39.
    if (count == 0 || count > kMaxSealEntries) return state_;

    std::size_t at = kSealHeaderSize;
    for (std::size_t i = 0; i < count; ++i) {
        // The previous entry may end exactly at the block's end, leaving no length byte to read.
        if (at >= kSealBlockSize) return state_;
        const std::size_t nameLength = block[at];
        // A subtraction from the remaining room, which at < kSealBlockSize keeps positive: at 1500
        // a 5-byte name needs 42 bytes but only 36 remain, so the block is Corrupt.
        if (kSealBlockSize - at < 1 + nameLength + kEntryFixedSize) return state_;
        const unsigned char* name = block + at + 1;
        if (!IsPlainFileName(name, nameLength)) return state_;
        if (i == 0 && !IsIniName(name, nameLength)) return state_;
        // Each name is compared with every earlier one, found through the offsets stored so far,
        // ignoring ASCII letter case.
        for (std::size_t j = 0; j < i; ++j) {
            const unsigned char* other = block + offsets_[j];
            if (SameName(other + 1, other[0], name, nameLength)) return state_;
        }
        offsets_[i] = static_cast<std::uint16_t>(at);
        at += 1 + nameLength + kEntryFixedSize;
    }
    // Nonzero bytes after the last entry make the block Corrupt, so an accepted block matches
    // WriteSeal's output byte for byte.
    if (!AllZero(block + at, kSealBlockSize - at)) return state_;

    count_ = count;
    return state_ = SealState::Sealed;
}

std::string SealView::BaseName() const {
    if (state_ != SealState::Sealed) return std::string();
    const SealEntryView ini = Entry(0);
    // Read made entry 0 an IsIniName name, longer than four bytes, so the base name keeps at least
    // one byte.
    return std::string(reinterpret_cast<const char*>(ini.name), ini.nameLength - kIniSuffixLength);
}

SealEntryView SealView::Entry(std::size_t index) const {
    // A null entry for any index at or past count_, which covers every index when the view is not
    // Sealed.
    if (index >= count_) return SealEntryView{nullptr, 0, 0, nullptr};
    const unsigned char* entry = block_ + offsets_[index];
    const std::size_t nameLength = entry[0];
    return SealEntryView{entry + 1, nameLength, ReadLittleEndian32(entry + 1 + nameLength),
                         entry + 1 + nameLength + 4};
}

int SealView::Find(const char* name) const {
    // Names match only at equal length, then byte by byte ignoring ASCII case.
    const std::size_t length = std::strlen(name);
    for (std::size_t i = 0; i < count_; ++i) {
        const SealEntryView entry = Entry(i);
        if (SameName(entry.name, entry.nameLength, reinterpret_cast<const unsigned char*>(name), length))
            return int(i);
    }
    return -1;
}

SealWriteResult WriteSeal(const std::string& baseName, const std::vector<SealFile>& files,
                          unsigned char* block) {
    // 255 - 4 = 251, so the base name plus ".INI" still fits the one-byte length field.
    if (baseName.size() > 255 - kIniSuffixLength ||
        !IsPlainFileName(Bytes(baseName), baseName.size()))
        return SealWriteResult::BadBaseName;
    std::size_t total = kSealHeaderSize;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].name;
        if (name.size() > 255 || !IsPlainFileName(Bytes(name), name.size()))
            return SealWriteResult::BadFileName;
        for (std::size_t j = 0; j < i; ++j)
            if (SameName(Bytes(files[j].name), files[j].name.size(), Bytes(name), name.size()))
                return SealWriteResult::DuplicateName;
        if (files[i].size > 0xFFFFFFFFu) return SealWriteResult::FileTooLarge;
        total += 1 + name.size() + kEntryFixedSize;
    }
    // Checked once every name has passed: "kit.ini" is accepted as the INI of the base name "Kit".
    if (files.empty() || files[0].name.size() != baseName.size() + kIniSuffixLength ||
        !SameIgnoringAsciiCase(Bytes(baseName), Bytes(files[0].name), baseName.size()) ||
        !IsIniName(Bytes(files[0].name), files[0].name.size()))
        return SealWriteResult::IniNotFirst;
    // Every check is done before the first write, which is what leaves the block untouched on
    // failure.
    if (files.size() > kMaxSealEntries || total > kSealBlockSize) return SealWriteResult::DoesNotFit;

    // Starts from the empty block, so the marker, the size field and the zero bytes after the
    // entries are already in place.
    WriteEmptySeal(block);
    WriteLittleEndian32(block + kVersionOffset, kSealVersion);
    WriteLittleEndian32(block + kCountOffset, std::uint32_t(files.size()));
    unsigned char* at = block + kSealHeaderSize;
    for (const SealFile& file : files) {
        *at++ = static_cast<unsigned char>(file.name.size());
        std::memcpy(at, file.name.data(), file.name.size());
        at += file.name.size();
        WriteLittleEndian32(at, std::uint32_t(file.size));
        std::memcpy(at + 4, file.digest.bytes, Sha256Digest::kSize);
        at += kEntryFixedSize;
    }
    return SealWriteResult::Written;
}

void WriteEmptySeal(unsigned char* block) {
    // Zeroed first, so the marker and the size field are the only nonzero bytes.
    std::memset(block, 0, kSealBlockSize);
    SealMarker(block);
    WriteLittleEndian32(block + kBlockSizeOffset, kSealBlockSize);
}

SealLocation FindSealBlock(const unsigned char* image, std::size_t size) {
    SealLocation location{SealLocation::Result::NotFound, 0};
    if (!image || size < kSealMarkerSize) return location;
    unsigned char marker[kSealMarkerSize];
    SealMarker(marker);

    std::size_t found = 0;
    // The last offset where a whole marker fits: 16 bytes give 0, so a single comparison.
    const std::size_t lastStart = size - kSealMarkerSize;
    for (std::size_t at = 0; at <= lastStart;) {
        // memchr finds candidate starts by the marker's first byte; its length keeps every
        // candidate at or below lastStart, so memcmp stays inside the buffer.
        const void* hit = std::memchr(image + at, marker[0], lastStart - at + 1);
        if (!hit) break;
        at = std::size_t(static_cast<const unsigned char*>(hit) - image);
        // found counts every match, while only the first one's offset is kept.
        if (std::memcmp(image + at, marker, kSealMarkerSize) == 0 && found++ == 0)
            location.offset = at;
        // Advancing by one byte, not by a marker's length, also counts overlapping markers.
        ++at;
    }
    if (found == 0) return location;
    if (found > 1) {
        location.result = SealLocation::Result::Several;
    } else {
        // A single marker too near the end: with 2000 bytes and the marker at 600, only 1400 bytes
        // remain, fewer than 1536.
        location.result = size - location.offset < kSealBlockSize ? SealLocation::Result::Truncated
                                                                  : SealLocation::Result::Found;
    }
    return location;
}
