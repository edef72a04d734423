// The program's own file on Windows: held without write or delete sharing (a BlockFile), and
// compared with the running image before the restart. Comparing matters because the file is
// opened only once the program runs: what was under the name before that moment may be
// another program. The headers and the seal block are compared; the seal block is what tells
// two kits' sealed SETUP.EXE apart, and the headers hold the sizes, times and signature entry
// of the image. The loader writes the base address it chose into the image's header, so that
// field is taken from the image on both sides.
#include "launch/ownprogramfile.h"

#include <io.h>

#include <cstdio>
#include <cstring>

#include "host/handle_win32.h"
#include "host/windows_include.h"
#include "identity/programseal.h"
#include "identity/sealblock.h"

namespace {

// 0 when the file, read from its first byte, holds the running image's headers and seal block;
// else ERROR_FILE_INVALID.
DWORD CompareWithImage(BlockFile& file) {
    const unsigned char* image = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    const IMAGE_NT_HEADERS* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
    const DWORD headerSize = headers->OptionalHeader.SizeOfHeaders;
    unsigned char bytes[4096];
    if (headerSize > sizeof bytes || file.Read(bytes, headerSize) != long(headerSize))
        return ERROR_FILE_INVALID;
    const std::size_t base = std::size_t(reinterpret_cast<const unsigned char*>(
                                             &headers->OptionalHeader.ImageBase) - image);
    std::memcpy(bytes + base, image + base, sizeof headers->OptionalHeader.ImageBase);
    if (std::memcmp(bytes, image, headerSize) != 0) return ERROR_FILE_INVALID;

    // The seal block, where the section that holds it lies in the file (after the headers).
    const DWORD block = DWORD(ProgramSealBlock() - image);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
    for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
        if (block < section->VirtualAddress ||
            block + kSealBlockSize > section->VirtualAddress + section->SizeOfRawData)
            continue;
        for (DWORD at = headerSize, offset = section->PointerToRawData + block -
                                             section->VirtualAddress;
             at < offset;) {
            const DWORD step = offset - at < sizeof bytes ? offset - at : sizeof bytes;
            if (file.Read(bytes, step) != long(step)) return ERROR_FILE_INVALID;
            at += step;
        }
        if (file.Read(bytes, kSealBlockSize) != long(kSealBlockSize)) return ERROR_FILE_INVALID;
        return std::memcmp(bytes, image + block, kSealBlockSize) == 0 ? 0 : ERROR_FILE_INVALID;
    }
    return ERROR_FILE_INVALID;
}

}  // namespace

static_assert(kSealBlockSize <= 4096, "one buffer serves the headers and the block");

OwnProgramFile::~OwnProgramFile() {}

void OwnProgramFile::Hold(const std::string& path) {
    if (file_.Open(path) != BlockFile::OpenResult::Opened) openError_ = GetLastError();
}

unsigned long OwnProgramFile::RestartFault(const std::string& path) const {
    if (!file_.Stream()) return openError_ ? openError_ : ERROR_INVALID_HANDLE;
    std::rewind(file_.Stream());
    if (DWORD error = CompareWithImage(file_)) return error;
    // The path the restart names leads to that very file (volume serial number, file index).
    Handle named(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!named.IsSet()) return GetLastError();
    BY_HANDLE_FILE_INFORMATION held, found;
    if (!GetFileInformationByHandle(HANDLE(_get_osfhandle(_fileno(file_.Stream()))), &held) ||
        !GetFileInformationByHandle(named.Get(), &found))
        return GetLastError();
    return held.dwVolumeSerialNumber == found.dwVolumeSerialNumber &&
                   held.nFileIndexHigh == found.nFileIndexHigh &&
                   held.nFileIndexLow == found.nFileIndexLow
               ? 0
               : ERROR_FILE_INVALID;
}
