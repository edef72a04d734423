// A sealed run's held files on the native build: the private copy of a held file, and the
// identity of the kit folder. POSIX has no share modes, so what Windows refuses (a held file
// written or a folder moved) can be done here, and the tests see what the code makes of it.
#include "identity/kitfolderfiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class KitFolderFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char kit[] = "/tmp/kitfiles-XXXXXX", temp[] = "/tmp/kittemp-XXXXXX";
        ASSERT_NE(mkdtemp(kit), nullptr);
        ASSERT_NE(mkdtemp(temp), nullptr);
        kit_ = kit;
        temp_ = temp;
        Write(kit_ + "/SETUP.INI", kIni);
    }
    void TearDown() override {
        std::filesystem::remove_all(kit_);
        std::filesystem::remove_all(kit_ + "-away");
        std::filesystem::remove_all(temp_);
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string Ini() const { return kit_ + "\\SETUP.INI"; }  // as the program names it
    std::size_t TempFiles() const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(temp_)) count += entry.exists();
        return count;
    }

    static constexpr const char* kIni = "[Control]\r\nEnableDebug=Yes\r\n";
    std::string kit_, temp_;
};

// The copy holds the bytes hashed, in the folder given, under a name of its own for each run;
// it lasts as long as the files are held.
TEST_F(KitFolderFilesTest, ThePrivateCopyHoldsTheBytesHashedWhileTheFilesAreHeld) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        KitFolderFiles files(kit_ + "\\");
        ASSERT_EQ(files.Digest("SETUP.INI", 100).status, FileDigestStatus::Hashed);
        ASSERT_TRUE(files.MakePrivateCopy(Ini(), temp_ + "\\"));
        const std::string copy = files.PrivateCopyPath();
        EXPECT_EQ(copy.rfind(temp_ + "\\KIT", 0), 0u) << copy;
        EXPECT_NE(copy, first);
        first = copy;
        std::string onDisk = copy;
        onDisk[temp_.size()] = '/';
        EXPECT_EQ(Read(onDisk), kIni);
        EXPECT_FALSE(files.MakePrivateCopy(Ini(), temp_ + "\\"));  // one copy per run
    }
    EXPECT_EQ(TempFiles(), 0u);
}

// The copy is hashed again, not trusted for having been written: bytes that changed after the
// check (POSIX lets anyone write a file held open) make no copy.
TEST_F(KitFolderFilesTest, ACopyThatDiffersFromTheHashedBytesIsRefused) {
    KitFolderFiles files(kit_ + "\\");
    ASSERT_EQ(files.Digest("SETUP.INI", 100).status, FileDigestStatus::Hashed);
    {
        std::fstream held(kit_ + "/SETUP.INI", std::ios::in | std::ios::out | std::ios::binary);
        held.seekp(1);
        held.put('X');
    }
    EXPECT_FALSE(files.MakePrivateCopy(Ini(), temp_ + "\\"));
    EXPECT_FALSE(files.MakePrivateCopy(kit_ + "\\OTHER.INI", temp_ + "\\"));  // not held
}

TEST_F(KitFolderFilesTest, NoCopyIsMadeOfAFileNotHeldOrWithoutAFolder) {
    KitFolderFiles files(kit_ + "\\");
    EXPECT_FALSE(files.MakePrivateCopy(Ini(), temp_ + "\\"));  // not hashed, so not held
    ASSERT_EQ(files.Digest("SETUP.INI", 100).status, FileDigestStatus::Hashed);
    EXPECT_FALSE(files.MakePrivateCopy(Ini(), ""));
    EXPECT_EQ(files.PrivateCopyPath(), "");
    EXPECT_EQ(TempFiles(), 0u);
}

// The folder's identity: the same folder under its path, or another one, or none.
TEST_F(KitFolderFilesTest, AFolderReplacedUnderItsPathIsSeen) {
    KitFolderFiles files(kit_ + "\\");
    EXPECT_FALSE(files.FolderReplaced());  // nothing taken yet: nothing to compare
    ASSERT_TRUE(files.HoldFolder());
    EXPECT_FALSE(files.FolderReplaced());
    ASSERT_EQ(std::rename(kit_.c_str(), (kit_ + "-away").c_str()), 0);
    EXPECT_TRUE(files.FolderReplaced());  // none
    ASSERT_EQ(mkdir(kit_.c_str(), 0700), 0);
    EXPECT_TRUE(files.FolderReplaced());  // another
    ASSERT_EQ(rmdir(kit_.c_str()), 0);
    ASSERT_EQ(std::rename((kit_ + "-away").c_str(), kit_.c_str()), 0);
    EXPECT_FALSE(files.FolderReplaced());  // the same one back

    KitFolderFiles missing(kit_ + "-none\\");
    EXPECT_FALSE(missing.HoldFolder());
}

}  // namespace
