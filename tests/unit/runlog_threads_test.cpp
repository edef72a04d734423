// The run log as the two threads of the utility share it, in whole runs of RunUtility: its steps
// start a second thread that plays the agent window (it writes through g_shared.log only while
// the pointer is set, as the window procedure does, and raises the stop flag as a session end
// would), while the script on the main thread writes to the RunLog until it sees the flag.
// RunUtility publishes the log before the agent thread exists and withdraws it only once the
// thread has ended, before the log closes; the agent writes its last lines only after the main
// thread has begun to wait for it, as the real thread leaves its message loop after "Main exit"
// may have been written. scripts/test-all.sh also runs these tests under ThreadSanitizer
// (build/native-tsan), where an unlocked write or a plain flag shows up as a data race.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "launch/run.h"
#include "launch/runlog.h"
#include "launch/sharedstate.h"
#include "lookupfixture.h"

namespace {

const char kStarting[] = "Starting main window message loop...\n";
const char kMessage[] = "Message 0x81 received in main window\n";
const char kEndSession[] = "EndSession message received\n";
const char kClose[] = "WM_CLOSE message received\n";
const char kReturning[] = "CreateMyWindow returning\n";
const char kWaiting[] = "Waiting...\n";
const char kCommandLine[] = "Command line : /D\n";
const char kMainExit[] = "Main exit\n";

const int kAgentMessages = 400;
const auto kPatience = std::chrono::seconds(20);

// Waits for the flag, but never past the patience: a broken rule fails instead of hanging.
bool AwaitFlag(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What passes between the steps of one run and its agent thread.
struct AgentRun {
    std::thread thread;
    std::atomic<bool> started{false}, closeRequested{false}, awaited{false};
    std::atomic<RunLog*> seenAtStart{nullptr}, seenAtEnd{nullptr};  // g_shared.log as it found it
    int waitingLines = 0;
};
AgentRun* g_run = nullptr;

// Writes the way the agent thread does: each line only while the shared log pointer is set.
void AgentWrites(const char* line) {
    if (RunLog* log = g_shared.log.load()) *log << line;
}

// The agent thread: logs its start, raises its started flag, logs messages, raises the stop
// flag as a session end would, then, once closed and awaited, logs its last lines.
void Agent() {
    g_run->seenAtStart.store(g_shared.log.load());
    AgentWrites(kStarting);
    g_run->started.store(true);
    for (int i = 0; i < kAgentMessages; ++i) {
        AgentWrites(kMessage);
        if (i % 50 == 0) std::this_thread::yield();
    }
    AgentWrites(kEndSession);
    g_shared.stopFlag.store(1);
    AwaitFlag(g_run->closeRequested);
    AgentWrites(kClose);
    AwaitFlag(g_run->awaited);
    AgentWrites(kReturning);
    g_run->seenAtEnd.store(g_shared.log.load());
}

// The run's steps: the agent's start waits for its started flag as StartAgentWindow does; the
// script writes until the stop flag is up, as the launch wait does.
int StartAgentThread() {
    g_run->thread = std::thread(Agent);
    return AwaitFlag(g_run->started) ? 1 : 0;
}
unsigned long WaitForTheStopFlag(const RunStart&, Translator&, RunLog& log) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!g_shared.stopFlag.load() && std::chrono::steady_clock::now() < deadline) {
        log << kWaiting << Flush;
        ++g_run->waitingLines;
    }
    return 0;
}
void CloseAgentThread() { g_run->closeRequested.store(true); }
void AwaitAgentThread() {
    g_run->awaited.store(true);
    g_run->thread.join();
}
int NoBox(const std::string&, const std::string&) { return 0; }
const RunSteps kThreadedSteps = {StartAgentThread, WaitForTheStopFlag, CloseAgentThread,
                                 AwaitAgentThread, NoBox};

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line + "\n");
    return lines;
}

class RunLogThreads : public lookuptest::KitFolder {
protected:
    void SetUp() override {
        KitFolder::SetUp();
        written_.push_back("SETUP.TXT");  // removed at the end whatever the run left there
        g_shared.log.store(nullptr);
        g_shared.stopFlag.store(0);
        g_run = &run_;
    }
    void TearDown() override {
        if (run_.thread.joinable()) run_.thread.join();
        g_run = nullptr;
        g_shared.log.store(nullptr);
        g_shared.stopFlag.store(0);
        KitFolder::TearDown();
    }

    // A whole debug run; answers the lines its log holds after its command line.
    std::vector<std::string> Run() {
        EXPECT_EQ(RunUtility("/D", kThreadedSteps), 0);
        const std::vector<std::string> lines = Lines(folder_ + "/SETUP.TXT");
        const auto command = std::find(lines.begin(), lines.end(), kCommandLine);
        EXPECT_NE(command, lines.end()) << "no command line in the log";
        return command == lines.end() ? lines : std::vector<std::string>(command + 1, lines.end());
    }

    AgentRun run_;
};

TEST_F(RunLogThreads, AgentLinesAndMainLinesArriveWholeAndInOrder) {
    const std::vector<std::string> lines = Run();
    std::map<std::string, int> count;
    std::map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!count[lines[i]]++) first[lines[i]] = i;
    }
    // Every line is one of the whole insertions: no two ever mixed their characters.
    const std::vector<std::string> known = {kStarting,  kMessage, kEndSession, kClose,
                                            kReturning, kWaiting, kMainExit,   "\n"};
    for (const auto& entry : count)
        EXPECT_NE(std::find(known.begin(), known.end(), entry.first), known.end())
            << "torn line: " << entry.first;
    EXPECT_EQ(count[kStarting], 1);
    EXPECT_EQ(count[kMessage], kAgentMessages);
    EXPECT_EQ(count[kEndSession], 1);
    EXPECT_EQ(count[kClose], 1);
    EXPECT_EQ(count[kWaiting], run_.waitingLines);
    EXPECT_EQ(count[kMainExit], 1);
    // Written after the main thread began to wait for the agent: the log was still published.
    EXPECT_EQ(count[kReturning], 1);

    // What a thread wrote before raising a flag is in the log before what the other thread
    // wrote after seeing it.
    if (count[kWaiting] > 0) {
        EXPECT_LT(first[kStarting], first[kWaiting]);
    }
    EXPECT_LT(first[kEndSession], first[kMainExit]);
}

TEST_F(RunLogThreads, TheLogIsPublishedForTheAgentsWholeLifeAndWithdrawnBeforeItCloses) {
    Run();
    EXPECT_NE(run_.seenAtStart.load(), nullptr) << "not published when the agent started";
    EXPECT_EQ(run_.seenAtEnd.load(), run_.seenAtStart.load())
        << "withdrawn or replaced before the agent had ended";
    EXPECT_EQ(g_shared.log.load(), nullptr) << "still published once the run and its log ended";
}

}  // namespace
