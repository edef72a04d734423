// Reading a kit's files: regular files whole, everything else refused without a read that
// could block, and without an open at all for what the name shows to be no regular file.
// (Permissions cannot be tested here: the tests run as root, which reads all.)
#include "kitcheck/kitfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "identity/lookupstream.h"
#include "identity/sha256file.h"

namespace {

class KitFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kitfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        for (const char* name : {"file", "fifo", "exact", "link", "second"})
            std::remove(Path(name).c_str());
        rmdir(Path("folder").c_str());
        rmdir(folder_.c_str());
    }
    std::string Path(const char* name) const { return folder_ + "/" + name; }
    void Write(const char* name, const std::string& bytes) {
        std::FILE* out = std::fopen(Path(name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::string folder_;
};

TEST_F(KitFileTest, RegularFilesAreReadWholeUpToTheLimit) {
    const std::string bytes("[S]\r\n\0k=\xFF\x1A\r\n", 12);
    Write("file", bytes);
    Write("exact", std::string(100, 'x'));
    std::string read = "sentinel";
    EXPECT_EQ(ReadKitFile(Path("file"), 1000, read), KitFileStatus::Read);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(ReadKitFile(Path("exact"), 100, read), KitFileStatus::Read);
    EXPECT_EQ(read.size(), 100u);
    EXPECT_EQ(ReadKitFile(Path("exact"), 99, read), KitFileStatus::TooLarge);
    EXPECT_EQ(read, "");
}

TEST_F(KitFileTest, WhatIsNoRegularFileIsRefusedUnread) {
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    // A FIFO without a writer would block a plain open or read for ever: end the test
    // process instead of hanging if that happens.
    alarm(20);
    struct Case {
        std::string path;
        KitFileStatus status;
    } cases[] = {
        {Path("folder"), KitFileStatus::NotAFile},
        {Path("fifo"), KitFileStatus::NotAFile},
        {"/dev/null", KitFileStatus::NotAFile},
        {"/dev/zero", KitFileStatus::NotAFile},
        {Path("missing"), KitFileStatus::Missing},
        {Path("missing/below"), KitFileStatus::Missing},
        {"", KitFileStatus::Missing},
    };
    for (const Case& c : cases) {
        std::string read = "sentinel";
        EXPECT_EQ(ReadKitFile(c.path, 1000, read), c.status) << c.path;
        EXPECT_EQ(read, "") << c.path;
    }
    alarm(0);
    EXPECT_STREQ(KitFileStatusText(KitFileStatus::NotAFile), "not a regular file");
}

// A writer opening a FIFO waits until some process opens it for reading, even one that does
// not block and reads nothing: so a writer still waiting shows that no reader opened it.
class WaitingWriter {
public:
    explicit WaitingWriter(const std::string& fifo)
        : fifo_(fifo), thread_([this] {
              thread_id_ = long(syscall(SYS_gettid));
              const int fd = open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
              opened_ = fd >= 0;
              if (fd >= 0) close(fd);
          }) {
        // Until the thread waits in its open (where the kernel says so), or a while.
        for (int i = 0; i < 200 && !InOpen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~WaitingWriter() {
        // Released by a reader of our own.
        const int fd = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (fd >= 0) close(fd);
    }
    // Whether a reader released it within a generous while.
    bool Released() const {
        for (int i = 0; i < 50 && !opened_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return opened_;
    }

private:
    bool InOpen() const {
        if (!thread_id_) return false;
        std::ifstream state("/proc/self/task/" + std::to_string(thread_id_) + "/syscall");
        long number = -1;
        return state >> number && number == SYS_openat;
    }
    std::string fifo_;
    std::atomic<long> thread_id_{0};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};

TEST_F(KitFileTest, AFifoIsRefusedWithoutBeingOpened) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink(Path("fifo").c_str(), Path("link").c_str()), 0);
    WaitingWriter writer(Path("fifo"));
    std::string read = "sentinel";
    KitFileIdentity identity;
    EXPECT_EQ(ReadKitFile(Path("fifo"), 1000, read), KitFileStatus::NotAFile);
    EXPECT_EQ(ReadKitFile(Path("link"), 1000, read), KitFileStatus::NotAFile);
    EXPECT_EQ(ReadReplaceableKitFile(Path("fifo"), 1000, read, identity), KitFileStatus::NotAFile);
    EXPECT_EQ(KitPathKindOf(Path("fifo")), KitPathKind::Other);
    // The kit's files are hashed for the seal and read as lookup files by other modules.
    EXPECT_EQ(Sha256File(Path("fifo")).status, FileDigestStatus::Unreadable);
    LookupStream lookup;
    EXPECT_FALSE(lookup.Open(Path("fifo")));
    EXPECT_FALSE(writer.Released()) << "the FIFO was opened for reading";
}

// Where the rule is that no link is followed (a file kitcheck replaces), a symbolic link and a
// file of several names are refused; a plain read follows a link.
TEST_F(KitFileTest, AFileToReplaceIsNeitherALinkNorHardLinked) {
    Write("file", "MZ bytes");
    ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
    std::string read;
    KitFileIdentity identity;
    EXPECT_EQ(ReadKitFile(Path("link"), 1000, read), KitFileStatus::Read);
    EXPECT_EQ(read, "MZ bytes");
    EXPECT_EQ(ReadReplaceableKitFile(Path("link"), 1000, read, identity), KitFileStatus::Link);
    EXPECT_EQ(read, "");
    ASSERT_EQ(chmod(Path("file").c_str(), 0751), 0);
    EXPECT_EQ(ReadReplaceableKitFile(Path("file"), 1000, read, identity), KitFileStatus::Read);
    EXPECT_EQ(read, "MZ bytes");
    EXPECT_EQ(identity.attributes, 0751u);
    struct stat status;
    ASSERT_EQ(stat(Path("file").c_str(), &status), 0);
    EXPECT_EQ(identity.index, status.st_ino);

    ASSERT_EQ(link(Path("file").c_str(), Path("second").c_str()), 0);
    EXPECT_EQ(ReadReplaceableKitFile(Path("file"), 1000, read, identity),
              KitFileStatus::HardLinked);
    EXPECT_EQ(ReadReplaceableKitFile(Path("second"), 1000, read, identity),
              KitFileStatus::HardLinked);
    EXPECT_EQ(ReadKitFile(Path("second"), 1000, read), KitFileStatus::Read);
}

// A replacement reaches the original's name only once it is committed, and only when the name
// still holds the file that was read.
TEST_F(KitFileTest, AReplacementTakesTheNameWholeOrNotAtAll) {
    Write("file", "old bytes");
    ASSERT_EQ(chmod(Path("file").c_str(), 0640), 0);
    std::string read;
    KitFileIdentity identity;
    ASSERT_EQ(ReadReplaceableKitFile(Path("file"), 1000, read, identity), KitFileStatus::Read);
    const auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    std::string newPath;
    {
        KitFileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(Path("file")));
        newPath = replacement.NewPath();
        EXPECT_EQ(newPath.compare(0, folder_.size() + 1, folder_ + "/"), 0) << newPath;
        ASSERT_TRUE(replacement.Write("new ", 4));
        EXPECT_EQ(contents(Path("file")), "old bytes");
        ASSERT_TRUE(replacement.Write("bytes!", 6));
        ASSERT_TRUE(replacement.Commit(identity));
    }
    EXPECT_EQ(contents(Path("file")), "new bytes!");
    struct stat status;
    ASSERT_EQ(stat(Path("file").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_NE(status.st_ino, identity.index);
    EXPECT_NE(access(newPath.c_str(), F_OK), 0) << "the new file's name is gone";

    // The name now holds another file than the one read: nothing is renamed, and the new file
    // is removed.
    {
        KitFileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(Path("file")));
        newPath = replacement.NewPath();
        ASSERT_TRUE(replacement.Write("stale", 5));
        EXPECT_FALSE(replacement.Commit(identity));
    }
    EXPECT_EQ(contents(Path("file")), "new bytes!");
    EXPECT_NE(access(newPath.c_str(), F_OK), 0);
}

}  // namespace
