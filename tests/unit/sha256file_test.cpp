// Hashing files in blocks: random files of sizes around the hash's and the reader's block
// sizes against sha256sum, the size limit that stops the reading early, and the objects
// that are not regular files.
#include "identity/sha256file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh directory from mkdtemp; TearDown removes every path handed out by Path
// and then the directory itself, so nothing is left behind even after a failed assertion.
class Sha256FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/sha256file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // made_ lists the newest path first, so the fifo and the subdirectory go before plain; a
        // name handed out twice, such as "limited", fails to be removed the second time, and that
        // result is ignored.
        for (const std::string& path : made_) std::remove(path.c_str());
        rmdir(folder_.c_str());
    }

    std::string Path(const std::string& name) {
        made_.insert(made_.begin(), folder_ + "/" + name);
        return made_.front();
    }

    // "wb" truncates, so each case of the limit test overwrites the previous "limited" file. A
    // failed open is recorded as a failure, but the path is still returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = Path(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }

    std::string folder_;
    std::vector<std::string> made_;
};

// The seeded mt19937 gives the same bytes on every run for a given seed; only the low eight bits
// of each 32-bit draw are kept.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char(generator() & 0xFF);
    return bytes;
}

// The digest sha256sum prints for the file.
std::string Sha256Sum(const std::string& path) {
    // sha256sum prints the 64 hex digits before the name, so the first 64 characters are the
    // digest; neither fallback string can equal a digest, so a failed command fails the
    // comparison.
    const std::string command = "sha256sum '" + path + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return read ? std::string(line).substr(0, 64) : "no output";
}

TEST_F(Sha256FileTest, RandomFilesMatchSha256sum) {
    const std::size_t block = kFileDigestBlockSize;
    // 55/56 and 119/120 straddle the point where SHA-256 padding no longer fits in the last
    // 64-byte block, 63 to 65 and 127 to 129 the block edges; the block-based sizes cross the
    // reader's buffer edges.
    const std::size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129,
                                 block - 1, block, block + 1, 2 * block - 1, 2 * block,
                                 2 * block + 1, 3 * block + 55, 1000003};
    for (std::size_t size : sizes) {
        // Seeding with the size gives each file its own content.
        const std::string path = Write("random" + std::to_string(size), RandomBytes(size, unsigned(size)));
        const FileDigest digest = Sha256File(path);
        ASSERT_EQ(digest.status, FileDigestStatus::Hashed) << size;
        EXPECT_EQ(digest.bytesRead, size);
        EXPECT_EQ(Sha256Hex(digest.digest), Sha256Sum(path)) << size << " bytes";
    }
}

// A file up to the limit is hashed whole; one past it is refused after reading limit + 1
// bytes, however long it is.
TEST_F(Sha256FileTest, TheLimitStopsTheReading) {
    const std::size_t block = kFileDigestBlockSize;
    // For 2 * block bytes with limit block - 1, exactly block bytes are read; for a million bytes
    // with limit 10, only 11.
    struct Case { std::size_t size; std::uint64_t limit; FileDigestStatus status; std::uint64_t read; } cases[] = {
        {0, 0, FileDigestStatus::Hashed, 0},
        {1, 0, FileDigestStatus::LongerThanLimit, 1},
        {100, 100, FileDigestStatus::Hashed, 100},
        {100, 99, FileDigestStatus::LongerThanLimit, 100},
        {100, 1000, FileDigestStatus::Hashed, 100},
        {block, block, FileDigestStatus::Hashed, block},
        {block, block - 1, FileDigestStatus::LongerThanLimit, block},
        {block + 1, block, FileDigestStatus::LongerThanLimit, block + 1},
        {2 * block, block - 1, FileDigestStatus::LongerThanLimit, block},
        {1000000, 10, FileDigestStatus::LongerThanLimit, 11},
        {1000000, 3 * block + 5, FileDigestStatus::LongerThanLimit, 3 * block + 6},
    };
    for (const Case& c : cases) {
        const std::string bytes = RandomBytes(c.size, 7);
        const std::string path = Write("limited", bytes);
        const FileDigest digest = Sha256File(path, c.limit);
        EXPECT_EQ(digest.status, c.status) << c.size << " bytes, limit " << c.limit;
        EXPECT_EQ(digest.bytesRead, c.read) << c.size << " bytes, limit " << c.limit;
        if (c.status == FileDigestStatus::Hashed) {
            EXPECT_EQ(digest.digest, Sha256Of(bytes.data(), bytes.size())) << c.size;
        }
    }
}

// Every case expects bytesRead 0, including /dev/zero, which would otherwise supply bytes without
// end.
TEST_F(Sha256FileTest, MissingAndUnreadableObjects) {
    const std::string file = Write("plain", "abc");
    const std::string folder = Path("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case { std::string path; FileDigestStatus status; } cases[] = {
        {folder_ + "/absent", FileDigestStatus::Missing},
        {file + "/below-a-file", FileDigestStatus::Missing},
        {folder, FileDigestStatus::Unreadable},
        {fifo, FileDigestStatus::Unreadable},  // no writer: opening must not wait for one
        {"/dev/zero", FileDigestStatus::Unreadable},
    };
    for (const Case& c : cases) {
        const FileDigest digest = Sha256File(c.path, 1 << 20);
        EXPECT_EQ(digest.status, c.status) << c.path;
        EXPECT_EQ(digest.bytesRead, 0u) << c.path;
    }
    rmdir(folder.c_str());
}

}  // namespace
