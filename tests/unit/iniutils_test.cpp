/*
 * Tests ReadIniString and IsIniTrue with the platform's profile reader swapped for FakeProfile,
 * which answers from g_value or, when it is null, from the default. Each fixture test installs the
 * fake in SetUp, and TearDown restores the platform and clears g_value.
 */
#include "host/iniutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/platform.h"

namespace {

// The value the fake profile reader hands back; nullptr means "key missing".
const char* g_value = nullptr;
std::size_t g_valueLength = 0;  // for lists with embedded NULs

// Copies at most size - 1 bytes, ends them with a NUL and returns the count without it. For
// example, 2000 'v's with a size of 1024 give 1023.
unsigned FakeProfile(const char*, const char*, const char* def, char* buffer, unsigned size,
                     const char*) {
    const char* source = g_value ? g_value : def;
    std::size_t length = g_value ? g_valueLength : std::strlen(def);
    if (length > size - 1) length = size - 1;
    std::memcpy(buffer, source, length);
    buffer[length] = '\0';
    return unsigned(length);
}

class IniTest : public ::testing::Test {
protected:
    void SetUp() override { ThePlatform().getProfileString = FakeProfile; }
    // Clearing g_value makes the next test's key missing unless that test sets it again.
    void TearDown() override { ResetPlatform(); g_value = nullptr; }
    void SetValue(const char* value) { g_value = value; g_valueLength = std::strlen(value); }
};

TEST_F(IniTest, EmptyValueYieldsTheDefaultAndCountZero) {
    SetValue("");
    std::string result = "sentinel";
    // The reader returns 0 here, and ReadIniString passes that count on while still giving the
    // default text.
    EXPECT_EQ(ReadIniString("Windows 98", "Visible", "Yes", "x.ini", result), 0u);
    EXPECT_EQ(result, "Yes");
}

TEST_F(IniTest, MissingKeyYieldsTheDefault) {
    std::string result;
    // With the key missing, the fake copies the default "No" and returns its length, 2.
    EXPECT_EQ(ReadIniString("Control", "EnableDebug", "No", "x.ini", result), 2u);
    EXPECT_EQ(result, "No");
}

TEST_F(IniTest, LongValueIsCutTo1023Characters) {
    std::string longValue(2000, 'v');
    SetValue(longValue.c_str());
    std::string result;
    EXPECT_EQ(ReadIniString("S", "K", "", "x.ini", result), 1023u);
    EXPECT_EQ(result, std::string(1023, 'v'));
}

TEST_F(IniTest, NameListsAreJoinedByLineFeeds) {
    static const char names[] = "Control\0Windows 98\0Unrecognized\0";
    g_value = names;
    g_valueLength = sizeof(names) - 1;  // the reader's count stops before the final NUL
    std::string result;
    ReadIniString(nullptr, nullptr, "", "x.ini", result);
    EXPECT_EQ(result, "Control\nWindows 98\nUnrecognized");
}

TEST(IsIniTrue, TableOfValues) {
    // Leading spaces are skipped but a leading tab is not: " Yes\t" is true, "\t Yes" false. A
    // lone "T" or "O" is false.
    struct Case { const char* text; int expected; } cases[] = {
        {"Yes", 1}, {"yes", 1}, {"Y", 1}, {"y", 1}, {"YES PLEASE", 1}, {"1", 1}, {"10", 1},
        {"True", 1}, {"true", 1}, {"on", 1}, {"On", 1}, {"ONE", 1}, {" Yes\t", 1}, {" 1", 1},
        {"No", 0}, {"0", 0}, {"FALSE", 0}, {"Off", 0}, {"N", 0}, {"T", 0}, {"O", 0}, {"", 0},
        {"\t Yes", 0}, {"x1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsIniTrue(c.text), c.expected) << "text: [" << c.text << "]";
}

}  // namespace
