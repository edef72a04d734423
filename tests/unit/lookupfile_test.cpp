// Loading lookup files: escapes and the keys computed from unescaped texts, whole-or-nothing
// acceptance, duplicates, line ends, double-byte characters, and records refused memory.
#include "identity/lookupfile.h"

#include "identity/checksum.h"
#include "lookupfixture.h"

namespace {

TEST(UnescapeText, ReplacesTheEscapeTableOnly) {
    struct Case { std::string written, unescaped; } cases[] = {
        {"plain", "plain"},
        {"a\\\"b\\\"", "a\"b\""},
        {"line\\nnext", "line\nnext"},
        {"\\a\\b\\f\\n\\r\\t\\v\\?\\'\\\\", "\a\b\f\n\r\t\v?'\\"},
        {"\\x41", "\\x41"},        // hexadecimal escapes stay as written
        {"\\101\\0", "\\101\\0"},  // so do octal ones
        {"\\\\n", "\\n"},          // the result is not scanned again
        {"\\q", "\\q"},
        {"end\\", "end\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.written;
        UnescapeText(text, lookuptest::NoLeadByte);
        EXPECT_EQ(text, c.unescaped) << c.written;
    }
}

TEST(ShiftJis, UnescapeTakesDoubleByteCharactersWhole) {
    struct Case { std::string written, unescaped; } cases[] = {
        {"\x83\x5Cn", "\x83\x5Cn"},          // 0x5C is the second byte, not an escape
        {"\x95\x5C\\n", "\x95\x5C\n"},       // the escape after the character still counts
        {"ab\x83", "ab\x83"},                // a lead byte at the very end is copied alone
    };
    for (const Case& c : cases) {
        std::string text = c.written;
        UnescapeText(text, lookuptest::ShiftJisLeadByte);
        EXPECT_EQ(text, c.unescaped);
    }
}

class LoadTest : public lookuptest::KitFolder {
protected:
    bool Load(const std::string& bytes) {
        return LoadLookupFile(table_, Write("t.LKP", bytes), isLeadByte_);
    }
    std::string Lookup(const char* source) const {
        const TranslationRecord* record = table_.Find(TextKey(source));
        return record ? record->translated : "<none>";
    }
    ComponentTable table_;
    LeadByteTest isLeadByte_ = lookuptest::NoLeadByte;
};

TEST_F(LoadTest, KeysAreComputedFromUnescapedSourceTexts) {
    ASSERT_TRUE(Load("0 7 \"Say \\\"hi\\\"\\nnow\" \"Dis \\\"salut\\\"\\nmaintenant\"\n"
                     "0 0 \"\\x41\" \"hex kept\"\n"
                     "0 0 \"a\\\\nb\" \"backslash n\"\n"
                     "0 0 \"\" \"empty\"\n"));
    EXPECT_TRUE(table_.Loaded());
    EXPECT_EQ(table_.Count(), 4u);
    EXPECT_EQ(Lookup("Say \"hi\"\nnow"), "Dis \"salut\"\nmaintenant");
    EXPECT_EQ(Lookup("\\x41"), "hex kept");
    EXPECT_EQ(Lookup("A"), "<none>");
    EXPECT_EQ(Lookup("a\\nb"), "backslash n");
    EXPECT_EQ(Lookup(""), "empty");
    const TranslationRecord* record = table_.Find(TextKey("Say \"hi\"\nnow"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->secondNumber, 7u);
    EXPECT_EQ(record->source, "Say \"hi\"\nnow");
}

TEST_F(LoadTest, FirstNumberIsIgnoredAndTheSecondKept) {
    ASSERT_TRUE(Load("DEADBEEF 1234567890 \"5.00 FT2\" \"x\""));
    ASSERT_EQ(table_.Count(), 1u);
    EXPECT_EQ(table_.At(0).key, 0x46BDA767u);
    EXPECT_EQ(table_.At(0).secondNumber, 0x34567890u);  // low 32 bits of a longer number
}

TEST_F(LoadTest, FilesTakenWholeOrNotAtAll) {
    struct Case { const char* name; std::string bytes; bool loaded; std::size_t count; } cases[] = {
        {"CR LF line ends", "0 0 \"a\" \"1\"\r\n0 0 \"b\" \"2\"\r\n", true, 2},
        {"no line break at the end", "0 0 \"a\" \"1\"\n0 0 \"b\" \"2\"", true, 2},
        {"end inside the second record", "0 0 \"a\" \"1\"\n0 0 \"b\" \"2", true, 1},
        {"end after the second record's numbers", "0 0 \"a\" \"1\"\n0 0", true, 1},
        {"ctrl-z after a record", std::string("0 0 \"a\" \"1\"\n") + '\x1A' + "garbage", true, 1},
        {"raw line feed in a later text", "0 0 \"a\" \"1\"\n0 0 \"b\" \"2\n\"\n", false, 0},
        {"text where numbers belong", "0 0 \"a\" \"1\"\n\"b\" \"2\"\n", false, 0},
        {"numbers where a text belongs", "0 0 \"a\" 1 2 \"b\"\n", false, 0},
        {"unknown escape", "0 0 \"a\" \"1\"\n0 0 \"\\c\" \"2\"\n", false, 0},
        {"empty file", "", false, 0},
        {"numbers only", "1 2\n3 4\n", false, 0},
        {"one text missing", "0 0 \"a\"", false, 0},
        {"comment between the numbers", "0 ; c\n0 \"a\" \"1\"\n", false, 0},
    };
    for (const Case& c : cases) {
        ComponentTable table;
        EXPECT_EQ(LoadLookupFile(table, Write("t.LKP", c.bytes), isLeadByte_), c.loaded) << c.name;
        EXPECT_EQ(table.Loaded(), c.loaded ? 1 : 0) << c.name;
        EXPECT_EQ(table.Count(), c.count) << c.name;
    }
}

TEST_F(LoadTest, MissingFileLeavesTheTableUnloaded) {
    EXPECT_FALSE(LoadLookupFile(table_, WindowsPath("NONE.LKP"), isLeadByte_));
    EXPECT_FALSE(table_.Loaded());
    EXPECT_EQ(table_.Count(), 0u);
}

TEST_F(LoadTest, DuplicateSourceTextsKeepBothAndTheFirstWins) {
    ASSERT_TRUE(Load("0 1 \"same\" \"first\"\n0 2 \"other\" \"o\"\n0 3 \"same\" \"second\"\n"));
    EXPECT_EQ(table_.Count(), 3u);
    EXPECT_EQ(Lookup("same"), "first");
}

TEST_F(LoadTest, LoadedTableIsNotReadAgain) {
    ASSERT_TRUE(Load("0 0 \"a\" \"1\"\n"));
    EXPECT_TRUE(LoadLookupFile(table_, Write("t.LKP", "0 0 \"b\" \"2\"\n"), isLeadByte_));
    EXPECT_EQ(table_.Count(), 1u);
    EXPECT_EQ(Lookup("a"), "1");
}

TEST_F(LoadTest, RecordWithoutMemoryIsSkipped) {
    static int calls;
    calls = 0;
    ThePlatform().allocationFails = [] { return ++calls == 2 ? 1 : 0; };
    ASSERT_TRUE(Load("0 0 \"a\" \"1\"\n0 0 \"b\" \"2\"\n0 0 \"c\" \"3\"\n"));
    EXPECT_EQ(table_.Count(), 2u);
    EXPECT_EQ(Lookup("a"), "1");
    EXPECT_EQ(Lookup("b"), "<none>");
    EXPECT_EQ(Lookup("c"), "3");
}

TEST_F(LoadTest, FileWhoseEveryRecordIsRefusedMemoryIsNotLoaded) {
    ThePlatform().allocationFails = [] { return 1; };
    EXPECT_FALSE(Load("0 0 \"a\" \"1\"\n"));
    EXPECT_FALSE(table_.Loaded());
}

class ShiftJisLoad : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        isLeadByte_ = lookuptest::ShiftJisLeadByte;
    }
};

// A Japanese file commented as translators write them: a Shift-JIS comment after the numbers
// and between the texts, and a UTF-8 comment whose last byte is a Shift-JIS lead byte just
// before the line end of the line above the second record.
TEST_F(ShiftJisLoad, CommentsNeitherReachTheTextsNorSwallowTheNextRecord) {
    ASSERT_TRUE(Load("; \x93\xFA\x96\x7B\x8C\xEA\r\n"
                     "46BDA767 0 ; \x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\r\n"
                     "\"5.00 FT2\" ; \x96\xF3\r\n"
                     "\"5.00 FT2 \x93\xFA\x96\x7B\x8C\xEA\x94\xC5\"\r\n"
                     "; UTF-8 \xE8\xAA\x9E\r\n"
                     "0 0 \"Yes\" \"\x82\xCD\x82\xA2\"\r\n"));
    EXPECT_EQ(table_.Count(), 2u);
    EXPECT_EQ(Lookup("5.00 FT2"), "5.00 FT2 \x93\xFA\x96\x7B\x8C\xEA\x94\xC5");
    EXPECT_EQ(Lookup("Yes"), "\x82\xCD\x82\xA2");
}

TEST_F(ShiftJisLoad, SecondByteBackslashIsNoEscape) {
    // "\x83\x5C" (katakana SO) followed by n: without double-byte handling it would become
    // the lead byte and a line feed.
    ASSERT_TRUE(Load("0 0 \"5.00 FT2\" \"\x83\x5Cn \x83\x5C\\n\"\r\n"));
    EXPECT_EQ(Lookup("5.00 FT2"), "\x83\x5Cn \x83\x5C\n");
}

}  // namespace
