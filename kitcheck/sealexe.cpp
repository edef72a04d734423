// SealExecutable reads the whole file (never through a link, never a file of several names),
// seals those bytes (identity/imageseal.h), writes them to a new file that replaces the
// original, and compares the file read back with the bytes it expects.
#include "kitcheck/sealexe.h"

#include "kitcheck/kitfile.h"

namespace {

// The sealed image under the executable's name, through a new file renamed over it: the
// original's name holds its old bytes until the new ones are all on the disk, and another name
// of the same file (a hard link) or a link's target is never written.
bool ReplaceImage(const std::string& path, const std::string& image,
                  const KitFileIdentity& original) {
    KitFileReplacement replacement;
    if (!replacement.Begin(path)) return false;
    const std::size_t half = image.size() / 2;
    if (!replacement.Write(image.data(), half)) return false;
    if (g_sealCrashesHalfway && g_sealCrashesHalfway(replacement.NewPath())) {
        replacement.Abandon();
        return false;
    }
    return replacement.Write(image.data() + half, image.size() - half) &&
           replacement.Commit(original);
}

}  // namespace

bool (*g_sealCrashesHalfway)(const std::string& newFile) = nullptr;

SealExeResult SealExecutable(const std::string& path, const std::string& baseName,
                             const std::vector<SealFile>& files) {
    SealExeResult result;
    std::string image;
    KitFileIdentity identity;
    const KitFileStatus read =
        ReadReplaceableKitFile(path, kSealableExecutableLimit, image, identity);
    if (read != KitFileStatus::Read) {
        switch (read) {
        case KitFileStatus::Link:
            result.fileStatus = "a symbolic link; kitcheck seals no file through a link: seal a "
                                "copy of the file it names in the kit";
            break;
        case KitFileStatus::HardLinked:
            result.fileStatus = "a file with more than one hard link, which other kits or the "
                                "build may share: seal a copy of it";
            break;
        default:
            result.fileStatus = KitFileStatusText(read);
        }
        return result;
    }
    result = SealImage(image, baseName, files);
    if (result.status != SealExeStatus::Sealed) return result;
    std::string written;
    if (!ReplaceImage(path, image, identity) ||
        ReadKitFile(path, kSealableExecutableLimit, written) != KitFileStatus::Read ||
        written != image) {
        result.status = SealExeStatus::WriteFailed;
        return result;
    }
    return result;
}
