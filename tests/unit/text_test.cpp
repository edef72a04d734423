/*
 * These tests check the host text helpers. Finding, prefix and equality tests fold case for ASCII
 * letters only. Stripping removes only the one character given, at the ends. Upper-casing changes
 * ASCII letters alone, and OneLine turns each CR and LF byte into a visible mark.
 */
#include "host/text.h"

#include <gtest/gtest.h>

TEST(Text, FindNoCaseComparesAsciiLettersOnly) {
    // The "c:\\x\\" in front is five characters long, so the match starts at index 5.
    EXPECT_EQ(FindNoCase("c:\\x\\$ProgFiles$\\a", "$PROGFILES$"), 5);
    EXPECT_EQ(FindNoCase("abc", "abcd"), -1);
    // An empty needle is found at index 0, and a needle longer than the text gives -1.
    EXPECT_EQ(FindNoCase("abc", ""), 0);
    // A byte above 0x7F is compared as it is, so these two bytes do not match.
    EXPECT_EQ(FindNoCase("\xE9", "\xC9"), -1);  // no case folding outside ASCII
}

TEST(Text, PrefixAndWholeWordComparisonsFoldAsciiCaseOnly) {
    struct Case {
        const char* text;
        const char* word;
        bool starts;
        bool equals;
    };
    const Case cases[] = {
        {"\\msi:{x}", "\\MSI:", true, false},  {"hklm", "HKLM", true, true},
        {"HKLM", "hklm", true, true},            {"HKL", "HKLM", false, false},
        {"HKLMX", "HKLM", true, false},          {"", "", true, true},
        {"abc", "", true, false},                {"\xE9t\xE9", "\xC9T\xC9", false, false},
        {"HKEY_USERS", "HKEY_USERS", true, true}, {"HKEY-USERS", "HKEY_USERS", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartsWithNoCase(c.text, c.word), c.starts) << c.text << " / " << c.word;
        EXPECT_EQ(EqualsNoCase(c.text, c.word), c.equals) << c.text << " / " << c.word;
    }
}

TEST(Text, StripRemovesOnlyTheGivenCharacterAtTheEnds) {
    std::string text = "  \t a b \t  ";
    // The tabs stop the stripping: only the spaces outside them go.
    StripBoth(text, ' ');
    EXPECT_EQ(text, "\t a b \t");
    std::string blanks = "    ";
    StripBoth(blanks, ' ');
    EXPECT_EQ(blanks, "");
    std::string slashes = "C:\\KIT\\\\";
    // StripTrailing removes every trailing backslash, not just the last one.
    StripTrailing(slashes, '\\');
    EXPECT_EQ(slashes, "C:\\KIT");
}

TEST(Text, UpperAsciiLeavesOtherBytesAlone) {
    std::string text = "/debug\xe9z";
    UpperAscii(text);
    EXPECT_EQ(text, "/DEBUG\xe9Z");
}

TEST(Text, OneLineMarksEveryLineBreakByteAndNothingElse) {
    const struct {
        std::string text, line;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\r\nKit seal broken: x", "a<CR><LF>Kit seal broken: x"},
        {"\n\n", "<LF><LF>"},
        {"\r", "<CR>"},
        {"end\n", "end<LF>"},
        {"<CR> as written", "<CR> as written"},  // the mark's own text passes as it is
        {std::string("nul\0tab\t\x82\xa0", 10), std::string("nul\0tab\t\x82\xa0", 10)},
    };
    for (const auto& c : cases) EXPECT_EQ(OneLine(c.text), c.line) << c.text;
}
