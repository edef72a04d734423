// The binding state of the system libraries: each is tried once, and a library that cannot be
// bound is reported once, also when it failed before anyone could be told. The two-thread
// cases play the agent thread, which binds USER32 as its first act while the main thread waits
// for its start, and then asks for it again with every message while the main thread binds the
// other libraries; scripts/test-all.sh also runs them under ThreadSanitizer.
#include "host/systemlibraries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/platform.h"

namespace {

std::vector<int> g_attempts;         // the libraries the platform was asked to bind, in order
unsigned g_missing = 0;              // bit per SystemLibrary that cannot be bound
std::vector<std::string> g_reports;  // what the reporter received

// Which thread asked the platform for each library and which thread reported each failure.
// The fakes never run on two threads at once if the state keeps its rule; the lock keeps a
// broken rule from corrupting the vectors before the assertions can show it.
std::mutex g_threadsLock;
std::vector<std::thread::id> g_attemptThreads;
std::vector<std::thread::id> g_reportThreads;

int FakeBind(int library) {
    std::lock_guard<std::mutex> hold(g_threadsLock);
    g_attempts.push_back(library);
    g_attemptThreads.push_back(std::this_thread::get_id());
    return (g_missing >> library) & 1 ? 0 : 1;
}
void Record(const char* name) {
    std::lock_guard<std::mutex> hold(g_threadsLock);
    g_reports.push_back(name);
    g_reportThreads.push_back(std::this_thread::get_id());
}

class SystemLibrariesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystemLibrariesForTesting();
        g_attempts.clear();
        g_reports.clear();
        g_attemptThreads.clear();
        g_reportThreads.clear();
        g_missing = 0;
        ThePlatform().bindSystemLibrary = FakeBind;
    }
    void TearDown() override {
        ResetSystemLibrariesForTesting();
        ResetPlatform();
    }
};

TEST_F(SystemLibrariesTest, EachLibraryIsTriedOnceWhateverTheAnswer) {
    g_missing = 1u << kShell32;
    SetSystemLibraryReporter(Record);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(BindSystemLibrary(kUser32), 1);
        EXPECT_EQ(BindSystemLibrary(kShell32), 0);
    }
    EXPECT_EQ(g_attempts, (std::vector<int>{kUser32, kShell32}));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Shell32.dll"}));
}

TEST_F(SystemLibrariesTest, AFailureBeforeTheReporterIsReportedWhenItArrivesAndOnlyThen) {
    g_missing = (1u << kUser32) | (1u << kAdvapi32);
    EXPECT_EQ(BindSystemLibrary(kUser32), 0);  // at the start, before the log is open
    EXPECT_TRUE(g_reports.empty());
    SetSystemLibraryReporter(Record);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"USER32.DLL"}));
    // Asked again later, and another library failing: each reported once.
    EXPECT_EQ(BindSystemLibrary(kUser32), 0);
    EXPECT_EQ(BindSystemLibrary(kAdvapi32), 0);
    EXPECT_EQ(BindSystemLibrary(kAdvapi32), 0);
    SetSystemLibraryReporter(Record);  // a second reporter hears nothing old
    EXPECT_EQ(g_reports, (std::vector<std::string>{"USER32.DLL", "ADVAPI32.DLL"}));
}

TEST_F(SystemLibrariesTest, EveryLibraryHasItsFileNameAndIsReportedByIt) {
    g_missing = ~0u;
    SetSystemLibraryReporter(Record);
    for (int library = 0; library < kSystemLibraryCount; ++library)
        EXPECT_EQ(BindSystemLibrary(SystemLibrary(library)), 0);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"USER32.DLL", "Shell32.dll", "ole32.dll",
                                                   "ADVAPI32.DLL", "shfolder.dll", "msi.dll",
                                                   "version.dll", "mpr.dll"}));
}

TEST_F(SystemLibrariesTest, BoundLibrariesAreNeverReported) {
    SetSystemLibraryReporter(Record);
    for (int library = 0; library < kSystemLibraryCount; ++library)
        EXPECT_EQ(BindSystemLibrary(SystemLibrary(library)), 1);
    EXPECT_TRUE(g_reports.empty());
}

// The agent's start as the main thread sees it: the reporter is set before the thread exists,
// the thread binds USER32 first and then raises its started flag (or ends), and the main thread
// polls the flag before it goes on. Every wait has a deadline, so that a binding that never
// returns fails the test instead of hanging it: the thread's flags live as long as the thread,
// which is left to itself when it has not ended in time.
class AgentThread {
public:
    AgentThread() : state_(std::make_shared<State>()), thread_(Run, state_) {}
    ~AgentThread() {
        state_->stop.store(true);
        if (Await([this] { return state_->finished.load(); }))
            thread_.join();
        else
            thread_.detach();
    }
    // Waits for the start the way the main thread does: 1 once the window could be made, 0
    // once the thread ended without it, -1 when neither happened in time.
    int AwaitStart() const {
        if (!Await([this] { return state_->started.load() || state_->finished.load(); })) return -1;
        return state_->started.load() ? 1 : 0;
    }
    // Waits until the agent has handled `count` messages; false when it has not in time.
    bool AwaitMessages(int count) const {
        return Await([this, count] { return state_->messages.load() >= count; });
    }
    std::thread::id Id() const { return thread_.get_id(); }
    int Messages() const { return state_->messages.load(); }
    int Unbound() const { return state_->unbound.load(); }

private:
    struct State {
        std::atomic<bool> started{false}, finished{false}, stop{false};
        std::atomic<int> messages{0}, unbound{0};
    };

    template <class Condition>
    static bool Await(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static void Run(std::shared_ptr<State> state) {
        if (BindSystemLibrary(kUser32)) {
            state->started.store(true);
            // Its window procedure asks for the table with every message until the window
            // closes.
            while (!state->stop.load()) {
                if (!BindSystemLibrary(kUser32)) state->unbound.fetch_add(1);
                state->messages.fetch_add(1);
                std::this_thread::yield();
            }
        }
        state->finished.store(true);
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};

TEST_F(SystemLibrariesTest, TheAgentThreadBindsUser32AndTheMainThreadFindsItBound) {
    SetSystemLibraryReporter(Record);
    AgentThread agent;
    ASSERT_EQ(agent.AwaitStart(), 1);
    EXPECT_EQ(BindSystemLibrary(kUser32), 1);  // the message box, the wait's message queue
    EXPECT_EQ(g_attempts, (std::vector<int>{kUser32}));
    EXPECT_EQ(g_attemptThreads, (std::vector<std::thread::id>{agent.Id()}));
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(SystemLibrariesTest, AUser32TheAgentCannotBindIsReportedFromItsThreadOnce) {
    g_missing = 1u << kUser32;
    SetSystemLibraryReporter(Record);
    std::thread::id agentId;
    {
        AgentThread agent;
        agentId = agent.Id();
        ASSERT_EQ(agent.AwaitStart(), 0);
        // The report was made before the start could answer: it comes before the start's own
        // error line in the log.
        EXPECT_EQ(g_reports, (std::vector<std::string>{"USER32.DLL"}));
    }
    EXPECT_EQ(g_reportThreads, (std::vector<std::thread::id>{agentId}));
    // The main thread's own users find it missing without a second try or a second report.
    EXPECT_EQ(BindSystemLibrary(kUser32), 0);
    EXPECT_EQ(BindSystemLibrary(kUser32), 0);
    EXPECT_EQ(g_attempts, (std::vector<int>{kUser32}));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"USER32.DLL"}));
}

TEST_F(SystemLibrariesTest, TheMainThreadBindsTheOthersWhileTheAgentAsksForUser32) {
    g_missing = (1u << kShell32) | (1u << kShFolder);
    SetSystemLibraryReporter(Record);
    AgentThread agent;
    ASSERT_EQ(agent.AwaitStart(), 1);
    // The script's libraries, each asked for several times, and USER32 between them (the
    // message box, the wait's message queue), while the agent's messages come in.
    const SystemLibrary order[] = {kAdvapi32, kOle32, kShell32, kShFolder};
    for (int round = 0; round < 200; ++round) {
        for (SystemLibrary library : order)
            EXPECT_EQ(BindSystemLibrary(library), library == kShell32 || library == kShFolder
                                                      ? 0 : 1) << library;
        EXPECT_EQ(BindSystemLibrary(kUser32), 1);
    }
    ASSERT_TRUE(agent.AwaitMessages(200)) << agent.Messages();
    EXPECT_EQ(agent.Unbound(), 0);
    EXPECT_EQ(g_attempts, (std::vector<int>{kUser32, kAdvapi32, kOle32, kShell32, kShFolder}));
    EXPECT_EQ(g_attemptThreads[0], agent.Id());
    for (std::size_t i = 1; i < g_attemptThreads.size(); ++i)
        EXPECT_EQ(g_attemptThreads[i], std::this_thread::get_id()) << g_attempts[i];
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Shell32.dll", "shfolder.dll"}));
}

}  // namespace
