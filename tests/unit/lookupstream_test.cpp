// The lookup file byte source: the Windows text-mode rules (CR LF becomes LF, Ctrl+Z ends
// the input) applied to a file written in binary, push-back, and the existence probe.
#include "identity/lookupstream.h"

#include "lookupfixture.h"

namespace {

using LookupStreamTest = lookuptest::KitFolder;

std::string ReadAll(LookupStream& input) {
    std::string bytes;
    for (int byte = input.Get(); byte != EOF; byte = input.Get()) bytes += char(byte);
    return bytes;
}

TEST_F(LookupStreamTest, AppliesTheTextModeRules) {
    struct Case { const char* name; std::string bytes; std::string read; } cases[] = {
        {"crlf", "a\r\nb\r\n", "a\nb\n"},
        {"lone CR", "a\rb\r", "a\rb\r"},
        {"CR CR LF", "a\r\r\nb", "a\r\nb"},
        {"ctrl-z", std::string("ab\x1A" "cd\r\n", 7), "ab"},
        {"CR before ctrl-z", std::string("a\r\x1A\n", 4), "a\r"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        LookupStream input;
        ASSERT_TRUE(input.Open(Write("case.LKP", c.bytes))) << c.name;
        EXPECT_EQ(ReadAll(input), c.read) << c.name;
        EXPECT_TRUE(input.AtEnd()) << c.name;
        EXPECT_FALSE(input.Failed()) << c.name;
        EXPECT_EQ(input.Get(), EOF) << c.name << ": the end stays the end";
    }
}

TEST_F(LookupStreamTest, PushedBackByteComesFirstAndDelaysTheEnd) {
    LookupStream input;
    ASSERT_TRUE(input.Open(Write("a.LKP", "xy")));
    EXPECT_EQ(input.Get(), 'x');
    input.Unget('x');
    EXPECT_EQ(input.Get(), 'x');
    EXPECT_EQ(input.Get(), 'y');
    EXPECT_EQ(input.Get(), EOF);
    EXPECT_TRUE(input.AtEnd());
    input.Unget('y');
    EXPECT_FALSE(input.AtEnd());
    EXPECT_EQ(input.Get(), 'y');
}

TEST_F(LookupStreamTest, MissingFileDoesNotOpen) {
    LookupStream input;
    EXPECT_FALSE(input.Open(WindowsPath("NONE.LKP")));
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(input.Get(), EOF);
}

TEST_F(LookupStreamTest, ExistenceProbeSeesFilesAndFolders) {
    Write("RuzIreFR.LKP", "");
    EXPECT_TRUE(LookupFileExists(WindowsPath("RuzIreFR.LKP")));
    EXPECT_FALSE(LookupFileExists(WindowsPath("RuzIreDE.LKP")));
    EXPECT_TRUE(LookupFileExists(folder_));  // any file system object counts
}

}  // namespace
