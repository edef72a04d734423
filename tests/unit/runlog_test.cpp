#include "launch/runlog.h"

#include <gtest/gtest.h>

#include "temp_path.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TempPath(const char* name) { return UniqueTempPath(name); }

// Two runs, each opening the log and appending one line.
void AppendTwoRuns(const std::string& path) {
    for (int run = 0; run < 2; ++run) {
        RunLog log;
        bool refused = true;
        ASSERT_TRUE(log.Open(path.c_str(), &refused));
        EXPECT_FALSE(refused);
        log << "run " << run << Endl;
    }
}

TEST(RunLog, AppendsToWhatEarlierRunsLeft) {
    std::string path = TempPath("runlog_append.txt");
    std::remove(path.c_str());
    AppendTwoRuns(path);
    EXPECT_EQ(ReadAll(path), "run 0\nrun 1\n");
}

TEST(RunLog, NumbersAreSignedOrUnsignedDecimals) {
    std::string path = TempPath("runlog_numbers.txt");
    std::remove(path.c_str());
    {
        RunLog log;
        ASSERT_TRUE(log.Open(path.c_str()));
        log << -1 << " " << 4294967295u << LineEnd << Flush;
    }
    EXPECT_EQ(ReadAll(path), "-1 4294967295\n");
}

TEST(RunLog, AFailedOpenDropsEveryWrite) {
    RunLog log;
    bool refused = true;
    EXPECT_FALSE(log.Open("/nonexistent-folder/x/log.txt", &refused));
    EXPECT_FALSE(refused);  // a folder that cannot be written: the log may go elsewhere
    log << "dropped" << 5 << Endl;  // must not crash
    EXPECT_FALSE(log.IsOpen());
}

// Two threads write whole texts; no text may be torn by the other thread's output.
TEST(RunLog, InsertionsFromTwoThreadsNeverInterleave) {
    std::string path = TempPath("runlog_threads.txt");
    std::remove(path.c_str());
    const std::string a(300, 'a'), b(300, 'b');
    {
        RunLog log;
        ASSERT_TRUE(log.Open(path.c_str()));
        auto writer = [&log](const std::string& piece) {
            for (int i = 0; i < 2000; ++i) log << piece;
        };
        std::thread other(writer, b);
        writer(a);
        other.join();
    }
    std::string text = ReadAll(path);
    ASSERT_EQ(text.size(), 2u * 2000 * 300);
    for (std::size_t at = 0; at < text.size(); at += 300)
        ASSERT_TRUE(text.compare(at, 300, a) == 0 || text.compare(at, 300, b) == 0)
            << "torn insertion at " << at;
}

// A name that is a symbolic link (to a file or to nothing) or a second name of a file is
// refused: what it names is neither written nor created, and the log stays closed.
TEST(RunLog, NeverWritesThroughALinkOrASecondName) {
    const std::string path = TempPath("runlog_nolink.txt");
    const std::string target = TempPath("runlog_nolink_target.txt");
    struct Case {
        const char* name;
        bool targetExists;
        int (*plant)(const char* target, const char* path);
    } cases[] = {
        {"symbolic link", true, symlink},
        {"dangling symbolic link", false, symlink},
        {"hard link", true, link},
    };
    for (const Case& c : cases) {
        std::remove(path.c_str());
        std::remove(target.c_str());
        if (c.targetExists) std::ofstream(target, std::ios::binary) << "precious";
        ASSERT_EQ(c.plant(target.c_str(), path.c_str()), 0) << c.name;
        RunLog log;
        bool refused = false;
        EXPECT_FALSE(log.Open(path.c_str(), &refused)) << c.name;
        EXPECT_TRUE(refused) << c.name;
        log << "dropped" << Endl;
        EXPECT_FALSE(log.IsOpen()) << c.name;
        EXPECT_EQ(access(target.c_str(), F_OK) == 0, c.targetExists) << c.name;
        if (c.targetExists) {
            EXPECT_EQ(ReadAll(target), "precious") << c.name;
        }
    }
    std::remove(path.c_str());
    std::remove(target.c_str());

    // Once the name is a file of its own, the log appends there as ever.
    AppendTwoRuns(path);
    EXPECT_EQ(ReadAll(path), "run 0\nrun 1\n");
    std::remove(path.c_str());
}

}  // namespace
