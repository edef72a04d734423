// The agent window on a real thread and window: its answers to the session-end messages, the
// lines it logs, the start protocol, and the ways the start can fail.
#include "launch/agentwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/platform.h"
#include "host/systemfunctions_win32.h"
#include "host/systemlibraries.h"
#include "launch/runlogtext.h"
#include "launch/sharedstate.h"
#include "tests/unit/runloglines.h"
#include "tests/win32/launchtestsupport.h"

namespace {

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_shared.stopFlag.store(0);
        g_shared.agentWindow.store(nullptr);
        g_shared.log.store(&log_.Log());
        // A plain window of this thread for the messages that fall to default processing.
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "AgentTestPlain";
        RegisterClassA(&windowClass);
        plain_ = CreateWindowExA(0, "AgentTestPlain", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    void TearDown() override {
        if (plain_) DestroyWindow(plain_);
        UnregisterClassA("AgentTestPlain", GetModuleHandleA(nullptr));
        g_shared.log.store(nullptr);
        g_shared.stopFlag.store(0);
        ResetPlatform();
        ResetSystemLibrariesForTesting();  // the next use binds the real libraries again
    }
    TempLog log_{"agentwindow_test.txt"};
    HWND plain_ = nullptr;
};

TEST_F(AgentTest, SessionEndMessagesRaiseTheStopFlag) {
    struct Step { UINT message; WPARAM wParam; LRESULT result; int flag; const char* line; } steps[] = {
        {WM_ENDSESSION, 0, 0, 0, "END_SESSION_CANCEL"},  // nothing raised
        {WM_QUERYENDSESSION, 0, 1, 1, "REBOOT_REQUEST"},
        {WM_ENDSESSION, 0, 0, 1, "END_SESSION_CANCEL"},  // stays raised
    };
    std::string expected;
    for (const Step& s : steps) {
        EXPECT_EQ(AgentWindowProc(plain_, s.message, s.wParam, 0), s.result) << s.message;
        EXPECT_EQ(g_shared.stopFlag.load(), s.flag) << s.message;
        expected += Logged(s.line);
    }
    EXPECT_EQ(log_.Text(), expected);
}

TEST_F(AgentTest, EndSessionAloneRaisesTheFlag) {
    EXPECT_EQ(AgentWindowProc(plain_, WM_ENDSESSION, 1, 0), 0);
    EXPECT_EQ(g_shared.stopFlag.load(), 1);
    EXPECT_EQ(log_.Text(), Logged("END_SESSION"));
}

TEST_F(AgentTest, OtherMessagesAreLoggedInHexAndDefaultProcessed) {
    EXPECT_EQ(AgentWindowProc(plain_, 0x81, 0, 0), DefWindowProcA(plain_, 0x81, 0, 0));
    AgentWindowProc(plain_, WM_USER + 0x2A, 0, 0);
    EXPECT_EQ(log_.Text(), Logged("AGENT_MESSAGE", {"81"}) + Logged("AGENT_MESSAGE", {"42a"}));
    EXPECT_EQ(g_shared.stopFlag.load(), 0);
}

TEST_F(AgentTest, WithoutTheSharedLogNothingIsWrittenButTheFlagIsRaised) {
    g_shared.log.store(nullptr);
    EXPECT_EQ(AgentWindowProc(plain_, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(g_shared.stopFlag.load(), 1);
    EXPECT_EQ(log_.Text(), "");
}

TEST_F(AgentTest, StartsItsThreadAndEndsOnClose) {
    HANDLE thread = nullptr;
    ASSERT_EQ(StartAgentWindow(GetModuleHandleA(nullptr), &thread), 1);
    ASSERT_NE(thread, nullptr);
    HWND window = static_cast<HWND>(g_shared.agentWindow.load());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowA("RIRUVORA", "Orvanex Launch Utility"), window);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(g_shared.startedFlag.load(), 1);

    PostMessageA(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(thread, 30000), DWORD(WAIT_OBJECT_0));
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(thread);

    std::string text = log_.Text();
    std::size_t loop = text.find(Logged("AGENT_LOOP_STARTED"));
    ASSERT_NE(loop, std::string::npos) << text;
    // Creation's messages come first.
    const std::string agentMessage = kLogAgentMessageFormat;
    EXPECT_LT(text.find(agentMessage.substr(0, agentMessage.find('%'))), loop) << text;
    // A posted message shares its line with the loop's text.
    EXPECT_NE(text.find(FilledLine("AGENT_LOOP_MESSAGE") + Logged("WM_CLOSE")), std::string::npos)
        << text;
    const std::string end = Logged("UNREGISTERING_CLASS") + Logged("AGENT_THREAD_RETURNING");
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    // The class is gone, so a second start registers it again.
    WNDCLASSA probe;
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "RIRUVORA", &probe));
}

// The start's pauses as the seam sees them: how long each was, and whether the agent's window
// existed and its started flag was up when it began.
struct Pause {
    unsigned milliseconds;
    int started;
    bool window;
};
std::vector<Pause> g_pauses;

void RecordPause(unsigned milliseconds) {
    g_pauses.push_back({milliseconds, g_shared.startedFlag.load(),
                        g_shared.agentWindow.load() != nullptr});
    Sleep(milliseconds);
}

// The poll for the started flag waits on the thread, so the one pause the seam sees is the
// settling pause: half a second, taken once the agent runs, however fast its thread started.
TEST_F(AgentTest, TheStartSettlesForHalfASecondOnceTheAgentRuns) {
    g_pauses.clear();
    ThePlatform().pause = RecordPause;
    HANDLE thread = nullptr;
    ASSERT_EQ(StartAgentWindow(GetModuleHandleA(nullptr), &thread), 1);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(g_pauses.size(), 1u);
    EXPECT_EQ(g_pauses[0].milliseconds, 500u);
    EXPECT_EQ(g_pauses[0].started, 1);
    EXPECT_TRUE(g_pauses[0].window);

    PostMessageA(static_cast<HWND>(g_shared.agentWindow.load()), WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), DWORD(WAIT_OBJECT_0));
    CloseHandle(thread);
}

int FailThreadCreation() { return 1; }

TEST_F(AgentTest, NoThreadMeansNoAgent) {
    ThePlatform().threadCreationFails = FailThreadCreation;
    HANDLE thread = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(StartAgentWindow(GetModuleHandleA(nullptr), &thread), 0);
    EXPECT_EQ(thread, nullptr);
}

int OnlyUser32IsMissing(int library) { return library == kUser32 ? 0 : 1; }
std::vector<std::string> g_unbound;
void RecordUnbound(const char* name) { g_unbound.push_back(name); }

TEST_F(AgentTest, WithoutUser32TheAgentThreadEndsAndTheLibraryIsReportedOnce) {
    ResetSystemLibrariesForTesting();
    ThePlatform().bindSystemLibrary = OnlyUser32IsMissing;
    g_unbound.clear();
    SetSystemLibraryReporter(RecordUnbound);
    for (int attempt = 0; attempt < 2; ++attempt) {
        HANDLE thread = reinterpret_cast<HANDLE>(1);
        EXPECT_EQ(StartAgentWindow(GetModuleHandleA(nullptr), &thread), 0);
        EXPECT_EQ(thread, nullptr);
        EXPECT_EQ(g_shared.agentWindow.load(), nullptr);
        EXPECT_EQ(g_shared.startedFlag.load(), 0);
    }
    EXPECT_EQ(FindWindowA("RIRUVORA", nullptr), nullptr);
    EXPECT_EQ(g_unbound, (std::vector<std::string>{"USER32.DLL"}));
    EXPECT_EQ(log_.Text(), "");
}

// USER32's binding as the seam sees it: which thread asked, and how often.
int (*g_realBind)(int) = nullptr;
std::vector<std::pair<int, DWORD>> g_binds;  // library, thread that asked

int RecordBind(int library) {
    g_binds.push_back({library, GetCurrentThreadId()});
    return g_realBind(library);
}

// USER32's loading and initialisation fall inside the start's poll: the agent thread binds it
// as its first act, and the main thread, which goes on only once the start has returned, finds
// it bound.
TEST_F(AgentTest, TheAgentThreadBindsUser32ForTheWholeProcess) {
    ResetSystemLibrariesForTesting();
    g_realBind = ThePlatform().bindSystemLibrary;
    ThePlatform().bindSystemLibrary = RecordBind;
    g_binds.clear();
    HANDLE thread = nullptr;
    ASSERT_EQ(StartAgentWindow(GetModuleHandleA(nullptr), &thread), 1);
    ASSERT_NE(thread, nullptr);
    HWND window = static_cast<HWND>(g_shared.agentWindow.load());
    const DWORD agentId = GetWindowThreadProcessId(window, nullptr);  // the window's thread
    ASSERT_EQ(g_binds.size(), 1u);
    EXPECT_EQ(g_binds[0].first, int(kUser32));
    EXPECT_EQ(g_binds[0].second, agentId);
    EXPECT_NE(agentId, GetCurrentThreadId());

    ASSERT_NE(User32(), nullptr);  // the main thread's own use
    EXPECT_EQ(g_binds.size(), 1u);
    User32()->SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), DWORD(WAIT_OBJECT_0));
    CloseHandle(thread);
    EXPECT_EQ(g_binds.size(), 1u);
}

TEST_F(AgentTest, AThreadThatCannotRegisterItsClassEndsTheWait) {
    // The class already exists for this instance, so the thread's registration fails and the
    // thread ends without raising the started flag.
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = "RIRUVORA";
    ASSERT_TRUE(RegisterClassA(&taken));
    HANDLE thread = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(StartAgentWindow(GetModuleHandleA(nullptr), &thread), 0);
    EXPECT_EQ(thread, nullptr);
    EXPECT_EQ(g_shared.startedFlag.load(), 0);
    EXPECT_EQ(log_.Text(), "");  // the thread writes nothing when it fails
    UnregisterClassA("RIRUVORA", GetModuleHandleA(nullptr));
}

}  // namespace
