#include "launch/runlog.h"

#include <gtest/gtest.h>

#include "temp_path.h"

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

TEST(RunLog, AppendsToWhatEarlierRunsLeft) {
    std::string path = TempPath("runlog_append.txt");
    std::remove(path.c_str());
    for (int run = 0; run < 2; ++run) {
        RunLog log;
        ASSERT_TRUE(log.Open(path.c_str()));
        log << "run " << run << Endl;
    }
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

}  // namespace
