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

// Two runs, each opening the log with `open` and appending one line.
void AppendTwoRuns(const std::string& path, bool (RunLog::*open)(const char*)) {
    for (int run = 0; run < 2; ++run) {
        RunLog log;
        ASSERT_TRUE((log.*open)(path.c_str()));
        log << "run " << run << Endl;
    }
}

TEST(RunLog, AppendsToWhatEarlierRunsLeft) {
    std::string path = TempPath("runlog_append.txt");
    std::remove(path.c_str());
    AppendTwoRuns(path, &RunLog::Open);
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
    EXPECT_FALSE(log.Open("/nonexistent-folder/x/log.txt"));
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

// OpenUnlessLink appends like Open, but a name that is a symbolic link - to a file or to
// nothing - is not opened, and what the link names is neither written nor created.
TEST(RunLog, OpenUnlessLinkAppendsButNeverThroughALink) {
    const std::string path = TempPath("runlog_nolink.txt");
    const std::string target = TempPath("runlog_nolink_target.txt");
    std::remove(path.c_str());
    AppendTwoRuns(path, &RunLog::OpenUnlessLink);
    EXPECT_EQ(ReadAll(path), "run 0\nrun 1\n");
    std::remove(path.c_str());

    for (bool targetExists : {true, false}) {
        std::remove(target.c_str());
        if (targetExists) std::ofstream(target, std::ios::binary) << "precious";
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        RunLog log;
        EXPECT_FALSE(log.OpenUnlessLink(path.c_str())) << targetExists;
        log << "dropped" << Endl;
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(access(target.c_str(), F_OK) == 0, targetExists);
        if (targetExists) {
            EXPECT_EQ(ReadAll(target), "precious");
            // Open itself follows the link, as fopen does: the difference is the point.
            EXPECT_TRUE(log.Open(path.c_str()));
        }
        std::remove(path.c_str());
    }
    std::remove(target.c_str());
}

}  // namespace
