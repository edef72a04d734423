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

// The file is read ahead in blocks: a CR LF, a lone CR or a Ctrl+Z that straddles a block's
// end must read exactly as inside one block, and the end must not be reported early.
TEST_F(LookupStreamTest, RulesHoldAcrossBlockBoundaries) {
    for (std::size_t at : {4094u, 4095u, 4096u, 8191u}) {
        struct Case { std::string tail; std::string read; } cases[] = {
            {"\r\nz", "\nz"}, {"\rz", "\rz"}, {std::string("\r\x1Az", 3), "\r"}, {"z", "z"},
        };
        for (const Case& c : cases) {
            std::string body(at, 'a');
            LookupStream input;
            ASSERT_TRUE(input.Open(Write("block.LKP", body + c.tail)));
            std::string read;
            while (!input.AtEnd()) {
                int byte = input.Get();
                if (byte == EOF) break;
                read += char(byte);
            }
            EXPECT_EQ(read, body + c.read) << "at " << at << " tail " << c.tail.size();
            EXPECT_EQ(input.Get(), EOF);
        }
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
