// ReadKitFile on POSIX systems: the file is opened as every reader of a kit's files opens it
// (host/regularfile_posix.h), with kitcheck's own refusals (a link, several hard links, a
// size above the limit) asked of the name and of the open file.
#include "kitcheck/kitfile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "host/regularfile_posix.h"

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The new file of the replacement under way, removed when a signal from the terminal or the
// session (Ctrl+C, kill, a closed terminal) ends kitcheck before the file is renamed: it is a
// whole copy of what it replaces, hidden in the kit folder, and would be shipped with the kit.
// Each signal is caught only while the file exists and only where it was not ignored, and once
// the file is gone it is raised again as it was before, so it ends kitcheck as it would have.
// One replacement is guarded at a time; the handler calls only async-signal-safe functions.
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
const int kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
struct sigaction g_previousActions[kEndingSignalCount];
bool g_caught[kEndingSignalCount];
char g_newFile[4096];
volatile sig_atomic_t g_newFileSet = 0;

void RemoveNewFileAndEnd(int signal) {
    if (g_newFileSet) unlink(g_newFile);
    g_newFileSet = 0;
    for (int i = 0; i < kEndingSignalCount; ++i)
        if (kEndingSignals[i] == signal) sigaction(signal, &g_previousActions[i], nullptr);
    raise(signal);  // delivered once the handler returns, with the action of before
}

void GuardNewFile(const std::string& path) {
    if (path.size() >= sizeof g_newFile) return;  // left to the leftover warning
    std::memcpy(g_newFile, path.c_str(), path.size() + 1);
    g_newFileSet = 1;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveNewFileAndEnd;
    sigfillset(&action.sa_mask);  // no second signal while the first one removes the file
    for (int i = 0; i < kEndingSignalCount; ++i) {
        g_caught[i] = sigaction(kEndingSignals[i], nullptr, &g_previousActions[i]) == 0 &&
                      g_previousActions[i].sa_handler != SIG_IGN &&
                      sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

void UnguardNewFile() {
    for (int i = 0; i < kEndingSignalCount; ++i)
        if (g_caught[i]) sigaction(kEndingSignals[i], &g_previousActions[i], nullptr);
    std::memset(g_caught, 0, sizeof g_caught);
    g_newFileSet = 0;
}

// What the system says of an object makes it unfit to be read.
KitFileStatus Refusal(const struct stat& status, bool noLinks, std::size_t sizeLimit) {
    if (noLinks && S_ISLNK(status.st_mode)) return KitFileStatus::Link;
    if (!S_ISREG(status.st_mode)) return KitFileStatus::NotAFile;
    if (noLinks && status.st_nlink > 1) return KitFileStatus::HardLinked;
    if (std::uint64_t(status.st_size) > sizeLimit) return KitFileStatus::TooLarge;
    return KitFileStatus::Read;
}

// Looks, opens, looks again (OpenRegularFile); then reads the whole file.
KitFileStatus ReadRegularFile(const std::string& path, std::size_t sizeLimit, bool noLinks,
                              std::string& bytes, struct stat& opened) {
    bytes.clear();
    KitFileStatus refusal = KitFileStatus::Read;
    int fd;
    switch (OpenRegularFile(
        path, noLinks,
        [&](const struct stat& status) {
            refusal = Refusal(status, noLinks, sizeLimit);
            return refusal != KitFileStatus::Read;
        },
        fd, opened)) {
    case RegularFileOpen::Opened: break;
    case RegularFileOpen::Missing: return KitFileStatus::Missing;
    case RegularFileOpen::Unreadable: return KitFileStatus::Unreadable;
    case RegularFileOpen::Link: return KitFileStatus::Link;
    case RegularFileOpen::Refused: return refusal;
    }
    Descriptor file(fd);

    // A file that grows while it is read is cut at the limit plus one byte, and refused.
    char block[65536];
    for (;;) {
        ssize_t count = read(file.Get(), block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            bytes.clear();
            return KitFileStatus::Unreadable;
        }
        if (count == 0) break;
        bytes.append(block, std::size_t(count));
        if (bytes.size() > sizeLimit) {
            bytes.clear();
            return KitFileStatus::TooLarge;
        }
    }
    return KitFileStatus::Read;
}

}  // namespace

KitFileStatus ReadKitFile(const std::string& path, std::size_t sizeLimit, std::string& bytes) {
    struct stat opened;
    return ReadRegularFile(path, sizeLimit, false, bytes, opened);
}

KitFileStatus ReadReplaceableKitFile(const std::string& path, std::size_t sizeLimit,
                                     std::string& bytes, KitFileIdentity& identity) {
    struct stat opened;
    const KitFileStatus status = ReadRegularFile(path, sizeLimit, true, bytes, opened);
    if (status != KitFileStatus::Read) return status;
    identity.volume = opened.st_dev;
    identity.index = opened.st_ino;
    identity.attributes = opened.st_mode & 07777;
    identity.owner = long(opened.st_uid);
    identity.group = long(opened.st_gid);
    return status;
}

KitFileReplacement::~KitFileReplacement() {
    Close();
    if (!keep_ && !newPath_.empty()) {
        unlink(newPath_.c_str());
        UnguardNewFile();
    }
}

void KitFileReplacement::Close() {
    if (handle_ >= 0) close(int(handle_));
    handle_ = -1;
}

bool KitFileReplacement::Begin(const std::string& path) {
    if (!newPath_.empty()) return false;
    std::string folder, name;
    SplitKitPath(path, folder, name);
    // Created by this process alone (O_EXCL), readable by nobody else until it has its mode.
    std::string pattern = JoinKitPath(folder, "." + name + kReplacementMark + "XXXXXX");
    // The signals wait until the file is created and guarded, so none comes between.
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    const int fd = mkostemp(&pattern[0], O_CLOEXEC);
    if (fd >= 0) GuardNewFile(pattern);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) return false;
    path_ = path;
    newPath_ = pattern;
    handle_ = fd;
    return true;
}

bool KitFileReplacement::Write(const char* data, std::size_t size) {
    while (size > 0 && handle_ >= 0) {
        const ssize_t count = write(int(handle_), data, size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        data += count;
        size -= std::size_t(count);
    }
    return size == 0;
}

bool KitFileReplacement::Commit(const KitFileIdentity& original) {
    if (handle_ < 0) return false;
    const int fd = int(handle_);
    // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
    if (original.owner >= 0 && fchown(fd, uid_t(original.owner), gid_t(original.group)) != 0 &&
        getuid() == 0)
        return false;
    if (fchmod(fd, mode_t(original.attributes)) != 0 || fsync(fd) != 0) return false;
    Close();
    // The name must still be the file that was read: not a link, nor another file put there.
    struct stat named;
    if (lstat(path_.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_nlink != 1 ||
        named.st_dev != dev_t(original.volume) || named.st_ino != ino_t(original.index))
        return false;
    if (rename(newPath_.c_str(), path_.c_str()) != 0) return false;
    newPath_.clear();
    UnguardNewFile();
    // The rename itself on the disk.
    std::string folder, name;
    SplitKitPath(path_, folder, name);
    Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) fsync(directory.Get());
    return true;
}

void KitFileReplacement::Abandon() {
    Close();
    keep_ = true;
    UnguardNewFile();
}

KitPathKind KitPathKindOf(const std::string& path) { return PathKindOf(path); }

bool ListKitFolder(const std::string& folder, std::vector<KitFolderEntry>& entries) {
    entries.clear();
    DIR* listing = opendir(folder.c_str());
    if (!listing) return false;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back({name, KitPathKindOf(JoinKitPath(folder, name))});
    }
    closedir(listing);
    return true;
}

void DefaultKitFolders(const std::string&, std::string& insdir, std::string& insdirLong) {
    insdir = "D:\\KIT";
    insdirLong = "D:\\KIT";
}

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

std::string AbsoluteKitPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[4096];
    if (!getcwd(folder, sizeof folder)) return path;
    std::string relative = path;
    while (relative.compare(0, 2, "./") == 0) relative.erase(0, 2);
    return relative.empty() || relative == "." ? folder : JoinKitPath(folder, relative);
}
