// Where the seal block lies in an executable's bytes, whether the image is signed, and the
// image with its block filled: decided on the bytes alone, so every tool that seals agrees.
#include "identity/imageseal.h"

#include <cstdint>
#include <cstring>

namespace {

// Little-endian read. The caller must first check that at + 1 lies within bytes.
std::uint32_t Le16(const std::string& bytes, std::size_t at) {
    return std::uint32_t(static_cast<unsigned char>(bytes[at])) |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    return Le16(bytes, at) | Le16(bytes, at + 2) << 16;
}

const std::size_t kPeOffsetField = 0x3C;         // e_lfanew in the MS-DOS header
const std::size_t kCoffHeaderSize = 20;
const std::uint32_t kPe32Magic = 0x10B;
const std::uint32_t kPe32PlusMagic = 0x20B;
const std::uint32_t kCertificateTableIndex = 4;  // IMAGE_DIRECTORY_ENTRY_SECURITY

}  // namespace

PeSignature AuthenticodeSignatureOf(const std::string& image) {
    // 0x40 bytes are needed so that the four-byte e_lfanew at 0x3C can be read.
    if (image.size() < kPeOffsetField + 4 || image.compare(0, 2, "MZ") != 0)
        return PeSignature::NotPortableExecutable;
    const std::size_t pe = Le32(image, kPeOffsetField);
    // pe is checked against the size first, so the subtraction cannot wrap. The rest must hold the
    // signature and the COFF header.
    if (pe > image.size() || image.size() - pe < 4 + kCoffHeaderSize ||
        image.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return PeSignature::NotPortableExecutable;
    // SizeOfOptionalHeader sits 16 bytes into the COFF header, after the four-byte "PE\0\0".
    const std::size_t optionalSize = Le16(image, pe + 4 + 16);
    const std::size_t optional = pe + 4 + kCoffHeaderSize;
    // At least the two-byte magic must be present. The whole declared optional header must lie
    // within the image.
    if (optionalSize < 2 || image.size() - optional < optionalSize)
        return PeSignature::NotPortableExecutable;

    // Where the count of data directory entries and the entries themselves lie.
    std::size_t countAt;
    const std::uint32_t magic = Le16(image, optional);
    if (magic == kPe32Magic) {
        // NumberOfRvaAndSizes lies at offset 92 in a PE32 optional header and at 108 in PE32+,
        // where ImageBase and the stack and heap fields are wider.
        countAt = 92;
    } else if (magic == kPe32PlusMagic) {
        countAt = 108;
    } else {
        return PeSignature::NotPortableExecutable;
    }
    if (optionalSize < countAt + 4) return PeSignature::NotPortableExecutable;
    const std::uint32_t count = Le32(image, optional + countAt);
    // Each directory entry is an address and a size of four bytes each. For PE32 the certificate
    // entry starts at 92 + 4 + 32 = 128, and its size at 132.
    const std::size_t entry = countAt + 4 + 8 * kCertificateTableIndex;
    // A header with too few directories, or too short to hold the certificate entry, counts as
    // carrying no signature.
    if (count <= kCertificateTableIndex || optionalSize < entry + 8) return PeSignature::Unsigned;
    // A nonzero size in the certificate table entry is taken as signed.
    return Le32(image, optional + entry + 4) != 0 ? PeSignature::Signed : PeSignature::Unsigned;
}

ImageSeal ReadImageSeal(const std::string& image) {
    ImageSeal found;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(image.data());
    const SealLocation location = FindSealBlock(bytes, image.size());
    switch (location.result) {
    case SealLocation::Result::NotFound: found.status = SealExeStatus::NoBlock; return found;
    case SealLocation::Result::Several: found.status = SealExeStatus::SeveralBlocks; return found;
    case SealLocation::Result::Truncated: found.status = SealExeStatus::TruncatedBlock; return found;
    case SealLocation::Result::Found: break;
    }
    found.offset = location.offset;
    switch (found.seal.Read(bytes + location.offset, kSealBlockSize)) {
    case SealState::Corrupt: found.status = SealExeStatus::CorruptBlock; break;
    case SealState::UnknownVersion: found.status = SealExeStatus::NewerBlock; break;
    // An empty block and a filled one both count as Sealed: either can be written. SealImage tells
    // them apart through the seal's state.
    case SealState::Sealed:
    case SealState::Empty: found.status = SealExeStatus::Sealed; break;
    }
    return found;
}

SealExeResult SealImage(std::string& image, const std::string& baseName,
                        const std::vector<SealFile>& files) {
    SealExeResult result;
    // The signature test comes first. A signed image is refused before its seal block is even
    // looked for.
    switch (AuthenticodeSignatureOf(image)) {
    case PeSignature::NotPortableExecutable: result.status = SealExeStatus::NotExecutable; return result;
    case PeSignature::Signed: result.status = SealExeStatus::Signed; return result;
    case PeSignature::Unsigned: break;
    }

    const ImageSeal current = ReadImageSeal(image);
    result.offset = current.offset;
    // Any block problem is passed on with its status and the offset found.
    if (current.status != SealExeStatus::Sealed) {
        result.status = current.status;
        return result;
    }
    // True when the block already held a seal, false when it was empty.
    result.resealed = current.seal.State() == SealState::Sealed;

    unsigned char block[kSealBlockSize];
    result.writeResult = WriteSeal(baseName, files, block);
    // The image stays untouched unless WriteSeal filled the block.
    if (result.writeResult != SealWriteResult::Written) {
        result.status = SealExeStatus::KitDoesNotFit;
        return result;
    }
    // The block is replaced with one of the same size, so the image's length and every offset in
    // it stay the same.
    image.replace(current.offset, kSealBlockSize, reinterpret_cast<const char*>(block),
                  kSealBlockSize);
    result.status = SealExeStatus::Sealed;
    return result;
}

std::string SealExeProblem(const SealExeResult& result) {
    switch (result.status) {
    // An empty text means there is no problem to report.
    case SealExeStatus::Sealed: return std::string();
    case SealExeStatus::Unreadable: return result.fileStatus;
    case SealExeStatus::NotExecutable: return "not a Windows executable";
    case SealExeStatus::Signed:
        return "already signed; seal it before signing, then sign the sealed file";
    case SealExeStatus::NoBlock: return "holds no seal block (not built as SETUP.EXE)";
    case SealExeStatus::SeveralBlocks: return "holds more than one seal block";
    case SealExeStatus::TruncatedBlock: return "ends inside its seal block";
    case SealExeStatus::CorruptBlock: return "its seal block is damaged";
    case SealExeStatus::NewerBlock: return "its seal block is of a newer version than this kitcheck knows";
    case SealExeStatus::WriteFailed: return "could not be written, or did not read back as written";
    // For this status the write result says why the kit did not fit, so the second switch gives
    // the text.
    case SealExeStatus::KitDoesNotFit: break;
    }
    switch (result.writeResult) {
    case SealWriteResult::BadBaseName: return "its base name cannot be sealed";
    case SealWriteResult::BadFileName: return "a kit file name cannot be sealed";
    case SealWriteResult::DuplicateName: return "two kit files have the same name";
    case SealWriteResult::IniNotFirst: return "the INI file is not the executable's own";
    case SealWriteResult::FileTooLarge: return "a kit file is 4 GB or larger";
    case SealWriteResult::DoesNotFit: return "the kit's files do not fit in its seal block";
    case SealWriteResult::Written: break;
    }
    // Reached only for a status or a write result that neither switch names.
    return "cannot be sealed";
}
