// The two check kinds. Macro tokens are replaced before environment references, so a macro
// whose value holds %NAME% is expanded fully; the file status comes from the C runtime's
// stat (PathExists), whose Windows form reports a folder path ending in a backslash, a
// bare drive "C:" and wildcards as missing - kits written for it rely on that.
#include "launch/distcheckpath.h"

#include "host/driveutils.h"
#include "host/environment.h"
#include "host/filestatus.h"
#include "host/text.h"
#include "launch/kitformat.h"

namespace {

const unsigned kExpandBufferSize = kExpansionLimit;  // bytes, terminating NUL included
const unsigned kMacroLimit = 1000;
const int kAnyNumber = -1;
const std::uint64_t kBytesPerMegabyte = std::uint64_t(1) << 20;
// An absent megabyte count has always meant 4095 MB: the largest count below 4 GB.
const std::uint64_t kDefaultRequiredBytes =
    std::uint64_t(kDefaultFreeSpaceMegabytes) * kBytesPerMegabyte;

}  // namespace

int ExpandCheckEnvironment(const std::string& text, std::string& out) {
    unsigned needed = 0;
    return ExpandEnvironmentText(text.c_str(), kExpandBufferSize, out, needed);
}

DistCheck::DistCheck(const std::string& text, int number, int kind)
    : kind_(kind), text_(text), number_(number) {}

DistCheck::~DistCheck() = default;

int DistCheck::Test() { return 0; }

int ExpandCheckPath(const std::string& text, CheckFolders& folders, std::string& path) {
    std::string withMacros = text;
    MacroTable table;
    // Any spelling makes the folder known, but ExpandMacros replaces only "$PROGFILES$".
    if (FindNoCase(withMacros, "$PROGFILES$") >= 0) {
        std::string folder;
        GetProgramFilesFolder(*folders.programFiles, folder);
        AddMacro("$PROGFILES$", table, folder.c_str());
    }
    ExpandMacros(withMacros, table, kMacroLimit, folders.kit);
    return ExpandCheckEnvironment(withMacros, path);
}

PathCheck::PathCheck(const std::string& text, int number, CheckFolders& folders)
    : DistCheck(text, number, kPathKind), folders_(folders) {}

int PathCheck::Test() {
    std::string expanded;
    if (!ExpandCheckPath(text_, folders_, expanded)) return 0;
    if (expanded.empty()) return 0;

    std::int32_t size = 0;
    if (!PathExists(expanded, &size)) return 0;
    if (number_ == kAnyNumber) return 1;
    if (number_ < 0) return 0;  // no file has a negative size
    return size == number_ ? 1 : 0;
}

DiskSpaceCheck::DiskSpaceCheck(const std::string& text, int number)
    : DistCheck(text, number, kDiskSpaceKind) {}

int DiskSpaceCheck::Test() {
    if (text_.empty()) return 0;
    freeMegabytes_ = 0;

    std::string drive;
    if (!ExpandCheckEnvironment(text_, drive)) return 0;
    std::uint64_t freeBytes = 0;
    if (!GetDriveFreeBytes64(drive.c_str(), freeBytes)) return 0;

    // Compared in 64 bits: counts of 4096 MB and more are real requirements, and drives
    // beyond 4 GB report what they really have.
    if (number_ == kAnyNumber) {
        if (kDefaultRequiredBytes <= freeBytes) return 1;
    } else if (number_ >= 0) {
        if (std::uint64_t(number_) * kBytesPerMegabyte <= freeBytes) return 1;
    }
    // A negative count other than -1 is never satisfied.
    freeMegabytes_ = freeBytes / kBytesPerMegabyte;
    return 0;
}
