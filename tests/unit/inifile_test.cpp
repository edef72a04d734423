// The portable INI reader: where every section and key lies, what it keeps of lines Windows
// reads oddly, and its answers where they are not left to the differential test under Wine
// (tests/win32/inifile_differential_test.cpp): positions, the UTF-8 byte-order mark, double-byte
// characters and the cut flag.
#include "host/inifile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Answer(const IniFile& file, const char* section, const char* key,
                   const char* defaultText = "default", unsigned size = kIniValueBufferSize) {
    return file.ProfileString(section, key, defaultText, size).text;
}

// "name@line:column" for every header and key in file order, the keys indented.
std::vector<std::string> Layout(const IniFile& file) {
    std::vector<std::string> out;
    for (const IniSection& section : file.Sections()) {
        if (section.hasHeader)
            out.push_back("[" + section.name + "]@" + std::to_string(section.place.line) + ":" +
                          std::to_string(section.place.column) + " name:" +
                          std::to_string(section.namePlace.column));
        for (const IniKey& key : section.keys) {
            std::string entry = "  " + key.name + "@" + std::to_string(key.place.line) + ":" +
                                std::to_string(key.place.column);
            if (key.hasValue)
                entry += " =" + key.value + "@" + std::to_string(key.valuePlace.line) + ":" +
                         std::to_string(key.valuePlace.column);
            out.push_back(entry);
        }
    }
    return out;
}

TEST(IniFile, PlacesOfSectionsKeysAndValuesUnderEveryLineEnd) {
    const std::vector<std::string> expected = {
        "  pre@1:1 =1@1:5",
        "[Control]@2:3 name:5",
        "  EnableDebug@3:1 =Yes@3:15",
        "  Empty@4:2 =@4:8",
        "  Bare@5:1",
        "  ;note@6:1 =x@6:7",
    };
    const char* layouts[] = {
        "pre=1\n  [ Control ]\nEnableDebug = Yes\n Empty=  \nBare\n;note=x\n",
        "pre=1\r\n  [ Control ]\r\nEnableDebug = Yes\r\n Empty=  \r\nBare\r\n;note=x\r\n",
        "pre=1\r  [ Control ]\rEnableDebug = Yes\r Empty=  \rBare\r;note=x",
        "pre=1\r\n  [ Control ]\nEnableDebug = Yes\r Empty=  \r\nBare\n;note=x",
    };
    for (const char* text : layouts) {
        const IniFile file = IniFile::Parse(text);
        EXPECT_EQ(Layout(file), expected) << text;
        const std::vector<IniKey>& keys = file.Sections()[1].keys;
        ASSERT_EQ(keys.size(), 4u);
        EXPECT_FALSE(keys[2].hasValue) << "Bare has no '='";
        EXPECT_FALSE(keys[2].IsComment());
        EXPECT_TRUE(keys[3].IsComment());
    }
}

TEST(IniFile, LinesBeforeTheFirstSectionBelongToTheUnnamedSection) {
    const IniFile file = IniFile::Parse("a=1\n[S]\nb=2\n[]\nc=3\n");
    ASSERT_EQ(file.Sections().size(), 3u);
    EXPECT_FALSE(file.Sections()[0].hasHeader);
    EXPECT_EQ(file.Sections()[0].name, "");
    EXPECT_TRUE(file.Sections()[2].hasHeader);  // "[]" is a header with an empty name
    EXPECT_EQ(file.Sections()[2].namePlace.column, 2u);
    EXPECT_EQ(Answer(file, "", "a"), "1");
    EXPECT_EQ(Answer(file, "", "c"), "default");  // the first section named "" is consulted
    EXPECT_EQ(Answer(file, "S", "a"), "default");
}

TEST(IniFile, DuplicatesAreKeptAndTheFirstAnswers) {
    const IniFile file = IniFile::Parse("[S]\na=1\nA=2\n[s]\nb=3\n[T]\nk\nk=4\n");
    ASSERT_EQ(file.Sections().size(), 4u);
    EXPECT_EQ(file.Sections()[1].keys.size(), 2u);
    EXPECT_EQ(Answer(file, "s", "A"), "1");
    EXPECT_EQ(Answer(file, "S", "b"), "default");  // only the first [S] is consulted
    EXPECT_EQ(file.FindSection(" S\t"), &file.Sections()[1]);
    // The first k has no '=', so it answers the default although a k with a value follows.
    EXPECT_EQ(file.FindKey("T", "k"), &file.Sections()[3].keys[0]);
    EXPECT_EQ(Answer(file, "T", "k"), "default");
}

TEST(IniFile, SectionLinesWithoutClosingBracketAreKeys) {
    const IniFile file = IniFile::Parse("[S]\n[Broken\n[a]b] tail\nx=[y]\n");
    ASSERT_EQ(file.Sections().size(), 3u);
    EXPECT_EQ(file.Sections()[1].keys[0].name, "[Broken");
    EXPECT_FALSE(file.Sections()[1].keys[0].hasValue);
    EXPECT_EQ(file.Sections()[2].name, "a]b");  // up to the last ']'
    EXPECT_EQ(Answer(file, "a]b", "x"), "[y]");
}

TEST(IniFile, NulBytesEndNamesAndValues) {
    const IniFile file = IniFile::Parse(std::string("[S\0X]\na\0b=1\nc=2\0 3\nd=\0\n", 23));
    const IniSection& section = file.Sections()[1];
    EXPECT_EQ(section.name, "S");
    EXPECT_TRUE(section.cutAtNul);
    ASSERT_EQ(section.keys.size(), 3u);
    EXPECT_EQ(section.keys[0].name, "a");
    EXPECT_TRUE(section.keys[0].cutAtNul);
    EXPECT_EQ(Answer(file, "S", "a"), "1");
    EXPECT_EQ(Answer(file, "S", "c"), "2");
    EXPECT_EQ(Answer(file, "S", "d"), "");
}

TEST(IniFile, QuotesCutsAndDefaults) {
    const std::string longValue(2000, 'v');
    const std::string quoted1022 = "\"" + std::string(1022, 'q') + "\"";
    const std::string quoted1023 = "\"" + std::string(1023, 'q') + "\"";
    const IniFile file = IniFile::Parse("[S]\nlong=" + longValue + "\nq1022=" + quoted1022 +
                                        "\nq1023=" + quoted1023 +
                                        "\nq=\"x\"\nmixed=\"x'\nlone=\"\nempty=''\n");
    struct Case {
        const char* key;
        std::string text;
        bool cut;
    } cases[] = {
        {"long", std::string(1023, 'v'), true},
        {"q1022", std::string(1022, 'q'), false},
        // One character more and the quote's removal takes the last 'q' with it.
        {"q1023", std::string(1022, 'q'), true},
        {"q", "x", false},
        {"mixed", "\"x'", false},
        {"lone", "\"", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        const IniAnswer answer = file.ProfileString("S", c.key, "d");
        EXPECT_EQ(answer.text, c.text) << c.key;
        EXPECT_EQ(answer.cut, c.cut) << c.key;
    }
    // The default loses its trailing blanks (never its first character) and its quotes.
    EXPECT_EQ(Answer(file, "S", "none", "\"No\"  "), "No");
    EXPECT_EQ(Answer(file, "S", "none", "   "), " ");
    // A file that cannot be opened gives the default with its quotes.
    EXPECT_EQ(Answer(IniFile(), "S", "q", "\"No\"  "), "\"No\"");
    EXPECT_EQ(Answer(IniFile::Parse(""), "S", "q", "\"No\"  "), "No");
}

// The one quotes rule kitcheck's column and quote findings share with the answers: a closing
// quote that is the second byte of a double-byte character closes nothing.
TEST(IniFile, AnswersWithoutQuotesAsTheAnswerDoes) {
    struct Case {
        const char* value;
        int codePage;
        bool stripped;
    } cases[] = {
        {"\"x\"", 1252, true},      {"'x'", 1252, true},     {"''", 1252, true},
        {"\"x'", 1252, false},       {"\"", 1252, false},    {"x\"", 1252, false},
        {"\"\x81\"", 1252, true},    {"\"\x81\"", 932, false}, {"\"\x81\x40\"", 932, true},
        {"", 1252, false},
    };
    for (const Case& c : cases) {
        const IniFile file = IniFile::Parse(std::string("[S]\nk=") + c.value + "\n", c.codePage);
        const IniKey* key = file.FindKey("S", "k");
        ASSERT_NE(key, nullptr) << c.value;
        EXPECT_EQ(file.AnswersWithoutQuotes(key->value), c.stripped) << c.value << " " << c.codePage;
        // The answer agrees: without its quotes exactly when they are taken off.
        const std::string answer = file.ProfileString("S", "k", "").text;
        EXPECT_EQ(answer.size() + (c.stripped ? 2 : 0), key->value.size()) << c.value;
    }
}

TEST(IniFile, Utf8ByteOrderMarkIsTextAsForWindows) {
    // Windows reads the mark as the first line's first bytes: "[Control]" is no section there
    // and its key falls to the unnamed section. (Wine skips the mark and finds the section.)
    const IniFile file = IniFile::Parse("\xEF\xBB\xBF[Control]\r\nEnableDebug=Yes\r\n[S]\r\na=1\r\n");
    EXPECT_TRUE(file.Utf8Signature());
    EXPECT_EQ(Answer(file, "Control", "EnableDebug"), "default");
    EXPECT_EQ(Answer(file, "S", "a"), "1");
    ASSERT_EQ(file.Sections()[0].keys.size(), 2u);
    EXPECT_EQ(file.Sections()[0].keys[0].name, "\xEF\xBB\xBF[Control]");
    EXPECT_EQ(file.Sections()[0].keys[0].place.column, 1u);  // the mark is not counted
    EXPECT_EQ(file.Sections()[1].place.line, 3u);
}

// The text with a UTF-16 byte-order mark, in either byte order.
std::string Utf16(const std::u16string& text, bool littleEndian) {
    std::string bytes;
    for (char16_t unit : u"\uFEFF" + text) {
        const char low = char(unit & 0xFF), high = char(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

TEST(IniFile, Utf16FilesAreConvertedToTheCodePage) {
    const std::u16string text = u"[S]\r\na= \u00e9\u0416x \r\n";
    const std::string little = Utf16(text, true), big = Utf16(text, false);
    for (const std::string& bytes : {little, big}) {
        const IniFile file = IniFile::Parse(bytes);
        EXPECT_NE(file.Encoding(), IniEncoding::Ansi);
        EXPECT_EQ(Answer(file, "S", "a"), "\xE9?x");  // U+0416 is not in code page 1252
        const IniKey* key = file.FindKey("S", "a");
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->place.line, 2u);
        EXPECT_EQ(key->place.column, 1u);
        EXPECT_EQ(key->valuePlace.column, 7u);  // bytes: 'a', '=', ' ' are two each
        EXPECT_EQ(Answer(IniFile::Parse(bytes, 1251), "S", "a"), "??x");
    }
    EXPECT_EQ(IniFile::Parse(little).Encoding(), IniEncoding::Utf16LittleEndian);
    EXPECT_EQ(IniFile::Parse(big).Encoding(), IniEncoding::Utf16BigEndian);
}

TEST(IniFile, DoubleByteCharactersAreTakenWhole) {
    // Shift-JIS 0x81 0x5D has ']' as its second byte, and 0x83 0x0A a line feed: neither
    // closes the section name nor ends the line in code page 932.
    const std::string bytes = "[A\x81]\n[B]\nk=\x83\nv\n";
    const IniFile japanese = IniFile::Parse(bytes, 932);
    ASSERT_EQ(japanese.Sections().size(), 2u);
    EXPECT_EQ(japanese.Sections()[0].keys[0].name, "[A\x81]");
    EXPECT_EQ(Answer(japanese, "B", "k"), "\x83\nv");
    const IniFile western = IniFile::Parse(bytes, 1252);
    ASSERT_EQ(western.Sections().size(), 3u);
    EXPECT_EQ(western.Sections()[1].name, "A\x81");
    EXPECT_EQ(Answer(western, "B", "k"), "\x83");

    // A cut never splits a double-byte character: 600 of them fill 1022 bytes, not 1023.
    std::string wide;
    for (int i = 0; i < 600; ++i) wide += "\x82\xA0";
    const IniAnswer answer = IniFile::Parse("[S]\nk=" + wide + "\n", 932).ProfileString("S", "k", "");
    EXPECT_EQ(answer.text.size(), 1022u);
    EXPECT_TRUE(answer.cut);
    // Letter case of a second byte counts: 0x83 0x61 and 0x83 0x41 are different characters.
    EXPECT_TRUE(IniNamesEqual("ab", "AB", 932));
    EXPECT_FALSE(IniNamesEqual("\x83" "a", "\x83" "A", 932));
    EXPECT_TRUE(IniNamesEqual("\x83" "a", "\x83" "A", 1252));
}

TEST(IniFile, NameListsSkipCommentsAndLinesWithoutEquals) {
    const IniFile file = IniFile::Parse("x=0\n[One]\n;c=1\nbare\nk1=1\nk2=\n[Two]\n[One]\nk3=3\n");
    EXPECT_EQ(Answer(file, nullptr, nullptr, ""), std::string("One\0Two\0One\0", 12));
    EXPECT_EQ(Answer(file, "One", nullptr, ""), std::string("k1\0k2\0", 6));
    // Lists too long for the buffer: the last name is cut, the count is the size less two.
    const IniAnswer sections = file.ProfileString(nullptr, nullptr, "", 7);
    EXPECT_EQ(sections.text, std::string("One\0T", 5));
    EXPECT_TRUE(sections.cut);
    const IniAnswer keys = file.ProfileString("One", nullptr, "", 5);
    EXPECT_EQ(keys.text, std::string("k1\0", 3));
    EXPECT_TRUE(keys.cut);
    // A section without names in its list answers the default.
    EXPECT_EQ(Answer(file, "Two", nullptr, "none"), "none");
}

TEST(IniFile, EmptyAndBlankFiles) {
    for (const char* text : {"", "\r\n\r\n", " \t\x1A\n"}) {
        const IniFile file = IniFile::Parse(text);
        EXPECT_TRUE(file.Exists());
        ASSERT_EQ(file.Sections().size(), 1u) << text;
        EXPECT_TRUE(file.Sections()[0].keys.empty());
        EXPECT_EQ(Answer(file, "S", "k"), "default");
    }
    EXPECT_FALSE(IniFile().Exists());
}

}  // namespace
