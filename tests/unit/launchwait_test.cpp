// The pure parts of the launch wait: the cadence of the "Waiting..." line and the expansion of
// the command line with its limits.
#include "launch/launchwait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/platform.h"

namespace {

// Ticking 451 times covers cycles 0 through 450, and the cadence answers true on cycle 0 and then
// on every 150th cycle, so the line is written four times.
TEST(WaitCadence, WritesInTheFirstCycleThenEvery150th) {
    WaitCadence cadence;
    std::vector<unsigned> written;
    for (unsigned cycle = 0; cycle < 451; ++cycle)
        if (cadence.Tick()) written.push_back(cycle);
    EXPECT_EQ(written, (std::vector<unsigned>{0, 150, 300, 450}));
}

// A wait that ends exactly at cycle 150 covers 151 ticks and shows the line twice, at cycle 0 and
// at cycle 150.
TEST(WaitCadence, TwiceByCycle150) {
    WaitCadence cadence;
    unsigned lines = 0;
    for (unsigned cycle = 0; cycle <= 150; ++cycle) lines += cadence.Tick() ? 1 : 0;
    EXPECT_EQ(lines, 2u);
}

// An expansion of a fixed size: the text is that many 'x' characters.
unsigned g_expandedLength = 0;
// Every buffer size handed to the expansion, in order, so a test can see how many tries
// ExpandCommandLine made and how much room each one had.
std::vector<unsigned> g_sizesOffered;

// Always returns the length plus the terminator, and writes only when that fits the offered size.
// With length 998 and size 1000 it writes 998 'x' and a NUL and returns 999; with length 1000 it
// writes nothing and returns 1001.
unsigned FixedExpansion(const char*, char* buffer, unsigned size) {
    g_sizesOffered.push_back(size);
    unsigned needed = g_expandedLength + 1;
    if (needed <= size) {
        std::memset(buffer, 'x', g_expandedLength);
        buffer[g_expandedLength] = '\0';
    }
    return needed;
}

// The tests swap expandEnvironment in the platform seam, so TearDown restores it and SetUp starts
// each test with no recorded sizes.
class CommandExpandTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sizesOffered.clear();
    }
    void TearDown() override { ResetPlatform(); }
};

TEST_F(CommandExpandTest, ReferencesAreExpandedWithTheEnvironment) {
    setenv("LAUNCH_TEST_DIR", "C:\\Tools", 1);
    std::string out;
    unsigned needed = 0;
    // A set variable is replaced, while an unset reference stays as written, percent signs
    // included.
    ASSERT_EQ(ExpandCommandLine("%LAUNCH_TEST_DIR%\\app.exe %NOT_SET_ANYWHERE% /q", out, needed), 1);
    EXPECT_EQ(out, "C:\\Tools\\app.exe %NOT_SET_ANYWHERE% /q");
}

TEST_F(CommandExpandTest, LongExpansionsGetTheRoomTheyNeedUpToTheLimit) {
    ThePlatform().expandEnvironment = FixedExpansion;
    // Lengths 998 and 999 fit the first 1000-byte try (needing 999 and 1000). Length 1000 needs
    // 1001 and so a second try. The last accepted length is 32766, which needs 32767; length 32767
    // needs 32768 and is refused.
    struct Case { unsigned length; int ok; } cases[] = {
        {998, 1}, {999, 1}, {1000, 1}, {5000, 1}, {32766, 1}, {32767, 0}, {70000, 0},
    };
    for (const Case& c : cases) {
        g_expandedLength = c.length;
        // Starting from a non-empty string shows that a refusal clears the output instead of
        // leaving old text.
        std::string out = "sentinel";
        unsigned needed = 0;
        EXPECT_EQ(ExpandCommandLine("%BIG%", out, needed), c.ok) << c.length;
        if (c.ok) {
            EXPECT_EQ(out, std::string(c.length, 'x')) << c.length;
        } else {
            EXPECT_EQ(out, "") << c.length;  // never a cut command
            // Even when refused, needed reports the size the expansion asked for.
            EXPECT_EQ(needed, c.length + 1) << c.length;
        }
    }
}

TEST_F(CommandExpandTest, TheFirstTryUsesTheThousandByteBuffer) {
    ThePlatform().expandEnvironment = FixedExpansion;
    g_expandedLength = 10;
    std::string out;
    unsigned needed = 0;
    ExpandCommandLine("x", out, needed);
    // Ten characters fit the first buffer, so there is exactly one call, offered 1000.
    EXPECT_EQ(g_sizesOffered, (std::vector<unsigned>{1000}));
}

TEST_F(CommandExpandTest, AFailedOrGrowingExpansionLaunchesNothing) {
    ThePlatform().expandEnvironment = FixedExpansion;
    std::string out;
    // Starting at 7 shows that a zero return from the system also sets needed back to 0.
    unsigned needed = 7;
    // The system could not expand at all.
    ThePlatform().expandEnvironment = [](const char*, char*, unsigned) -> unsigned { return 0; };
    EXPECT_EQ(ExpandCommandLine("%X%", out, needed), 0);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(out, "");
    // The environment grows between the first call and the second.
    ThePlatform().expandEnvironment = [](const char*, char* buffer, unsigned size) -> unsigned {
        // The static counter makes the first call ask for 2000 and every later call ask for 3000,
        // so the second try, sized for 2000, still comes up short.
        static unsigned calls = 0;
        unsigned needed = ++calls == 1 ? 2000u : 3000u;
        if (needed <= size) buffer[0] = '\0';
        return needed;
    };
    EXPECT_EQ(ExpandCommandLine("%X%", out, needed), 0);
    EXPECT_EQ(out, "");
}

}  // namespace
