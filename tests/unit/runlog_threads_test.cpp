// The run log as the two threads of the utility share it: a second thread plays the agent
// window (it writes through g_shared.log only while the pointer is set, and raises the started
// flag, the window handle and the stop flag) while the main thread writes to the RunLog and
// polls those flags. scripts/test-all.sh also runs these tests under ThreadSanitizer
// (build/native-tsan), where an unlocked write or a plain flag shows up as a data race.
#include <gtest/gtest.h>

#include "temp_path.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launch/runlog.h"
#include "launch/sharedstate.h"

namespace {

const char kStarting[] = "Starting main window message loop...\n";
const char kMessage[] = "Message 0x81 received in main window\n";
const char kEndSession[] = "EndSession message received\n";
const char kClose[] = "WM_CLOSE message received\n";
const char kReturning[] = "CreateMyWindow returning\n";
const char kWaiting[] = "Waiting...\n";
const char kMainExit[] = "Main exit\n";

const int kAgentMessages = 400;
const auto kPatience = std::chrono::seconds(20);

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line + "\n");
    return lines;
}

// Writes the way the agent thread does: each line only while the shared log pointer is set.
void AgentWrites(const char* line) {
    if (RunLog* log = g_shared.log.load()) *log << line;
}

// The agent thread: logs its start, publishes its window and the started flag, logs messages,
// raises the stop flag as a session end would, then waits to be closed.
void Agent(std::atomic<bool>& closeRequested, int* window) {
    AgentWrites(kStarting);
    g_shared.agentWindow.store(window);
    g_shared.startedFlag.store(1);
    for (int i = 0; i < kAgentMessages; ++i) {
        AgentWrites(kMessage);
        if (i % 50 == 0) std::this_thread::yield();
    }
    AgentWrites(kEndSession);
    g_shared.stopFlag.store(1);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!closeRequested.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    AgentWrites(kClose);
    AgentWrites(kReturning);
}

class RunLogThreads : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShared();
        path_ = UniqueTempPath("runlog_threads");
        std::remove(path_.c_str());
    }
    void TearDown() override {
        ResetShared();
        std::remove(path_.c_str());
    }
    static void ResetShared() {
        g_shared.log.store(nullptr);
        g_shared.stopFlag.store(0);
        g_shared.agentWindow.store(nullptr);
        g_shared.startedFlag.store(0);
    }

    // The main thread's part of a run: wait for the agent, write while it works, stop waiting
    // at the stop flag, close the agent and wait for its thread. publish says whether the log
    // is set in g_shared.log for the agent's lifetime.
    void RunBothThreads(bool publish, int* window) {
        RunLog log;
        ASSERT_TRUE(log.Open(path_.c_str()));
        if (publish) g_shared.log.store(&log);
        std::atomic<bool> closeRequested{false};
        std::thread agent(Agent, std::ref(closeRequested), window);

        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!g_shared.startedFlag.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(g_shared.startedFlag.load(), 1);
        EXPECT_EQ(g_shared.agentWindow.load(), window);

        waitingLines_ = 0;
        while (!g_shared.stopFlag.load() && std::chrono::steady_clock::now() < deadline) {
            log << kWaiting << Flush;
            ++waitingLines_;
        }
        EXPECT_EQ(g_shared.stopFlag.load(), 1);

        closeRequested.store(true);
        log << kMainExit << Endl;
        agent.join();
        g_shared.log.store(nullptr);  // only once the agent thread has ended
        log.Close();
    }

    std::string path_;
    int waitingLines_ = 0;
};

TEST_F(RunLogThreads, AgentLinesAndMainLinesArriveWholeAndInOrder) {
    int window = 0;
    RunBothThreads(true, &window);

    const std::vector<std::string> lines = Lines(path_);
    std::map<std::string, int> count;
    std::map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!count[lines[i]]++) first[lines[i]] = i;
    }
    // Every line is one of the whole insertions: no two ever mixed their characters.
    const std::vector<std::string> known = {kStarting, kMessage,  kEndSession, kClose,
                                            kReturning, kWaiting, kMainExit,   "\n"};
    for (const auto& entry : count)
        EXPECT_NE(std::find(known.begin(), known.end(), entry.first), known.end())
            << "torn line: " << entry.first;
    EXPECT_EQ(count[kStarting], 1);
    EXPECT_EQ(count[kMessage], kAgentMessages);
    EXPECT_EQ(count[kEndSession], 1);
    EXPECT_EQ(count[kClose], 1);
    EXPECT_EQ(count[kReturning], 1);
    EXPECT_EQ(count[kWaiting], waitingLines_);
    EXPECT_EQ(count[kMainExit], 1);

    // What a thread wrote before raising a flag is in the log before what the other thread
    // wrote after seeing it.
    if (count[kWaiting] > 0) {
        EXPECT_LT(first[kStarting], first[kWaiting]);
    }
    EXPECT_LT(first[kEndSession], first[kMainExit]);
}

TEST_F(RunLogThreads, AgentWritesNothingWhileTheLogIsNotPublished) {
    int window = 0;
    RunBothThreads(false, &window);

    // The flags still pass between the threads; the log holds the main thread's lines only.
    std::string expected;
    for (int i = 0; i < waitingLines_; ++i) expected += kWaiting;
    expected += std::string(kMainExit) + "\n";
    std::string text;
    for (const std::string& line : Lines(path_)) text += line;
    EXPECT_EQ(text, expected);
}

}  // namespace
