// What the reports print of a text: everything that would change how a terminal or an editor
// shows the line is escaped, and everything else, letters of any script included, stays.
#include "host/textcodec.h"

#include <gtest/gtest.h>

#include <string>

#include "host/jsonwriter.h"

namespace {

TEST(EscapeControls, ControlsAndDirectionMarksAreEscapedAndLettersStay) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;  // in the text report
        std::string json;   // as a JSON string
    } cases[] = {
        {"letters", "Caf\xC3\xA9 \xD0\x9A\xD0\xB8 \xE6\x97\xA5 \xF0\x9F\x93\xA6 \\x41",
         "Caf\xC3\xA9 \xD0\x9A\xD0\xB8 \xE6\x97\xA5 \xF0\x9F\x93\xA6 \\x41",
         "\"Caf\xC3\xA9 \xD0\x9A\xD0\xB8 \xE6\x97\xA5 \xF0\x9F\x93\xA6 \\\\x41\""},
        {"C0 and DEL", std::string("a\tb\r\nc\x1B[2J\x7F\0", 12), "a\\tb\\r\\nc\\x1B[2J\\x7F\\x00",
         "\"a\\tb\\r\\nc\\u001B[2J\\u007F\\u0000\""},
        {"C1", "\xC2\x85 \xC2\x9B" "2J \xC2\x9F \xC2\xA0", "\\u0085 \\u009B2J \\u009F \xC2\xA0",
         "\"\\u0085 \\u009B2J \\u009F \xC2\xA0\""},
        {"bidirectional controls",
         "\xE2\x80\xAE" "exe.txt \xE2\x80\x8E\xE2\x80\x8F\xD8\x9C\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9",
         "\\u202Eexe.txt \\u200E\\u200F\\u061C\\u202A\\u2066\\u2069",
         "\"\\u202Eexe.txt \\u200E\\u200F\\u061C\\u202A\\u2066\\u2069\""},
        {"line and paragraph separators, and their neighbours",
         "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5",
         "\\u2028\\u2029\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5",
         "\"\\u2028\\u2029\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\""},
        // Bytes of no UTF-8 sequence: escaped for the text report, replaced in JSON.
        {"not UTF-8", "a\x9B" "b\xE2\x80", "a\\x9Bb\\xE2\\x80",
         "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(EscapeControls(test.text), test.shown) << test.name;
        EXPECT_EQ(JsonString(test.text), test.json) << test.name;
    }
}

// Escaping follows the conversion, so each code page's bytes are judged by what they stand
// for: 0x9B is a quotation mark in 1252 and stays, while the bytes of U+202E are an override
// in 65001 and three letters in 1252.
TEST(EscapeControls, EveryCodePageIsEscapedAfterConversion) {
    EXPECT_EQ(EscapeControls(CodePageToUtf8("a\x9B\x1B", 1252)), "a\xE2\x80\xBA\\x1B");
    EXPECT_EQ(EscapeControls(CodePageToUtf8("\xE2\x80\xAE" "1", 65001)), "\\u202E1");
    EXPECT_EQ(EscapeControls(CodePageToUtf8("\xE2\x80\xAE", 1252)), "\xC3\xA2\xE2\x82\xAC\xC2\xAE");
}

}  // namespace
