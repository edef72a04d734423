// Reading a kit's files: regular files whole, everything else refused without a read that
// could block. (Permissions cannot be tested here: the tests run as root, which reads all.)
#include "kitcheck/kitfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

class KitFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kitfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        for (const char* name : {"file", "fifo", "exact"}) std::remove(Path(name).c_str());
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

}  // namespace
