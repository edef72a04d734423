// The lookup file tokenizer: its grammar table, the tokens it delivers from real files
// (read through the text-mode byte source), its errors, hexadecimal numbers and double-byte
// characters under a Shift-JIS code page.
#include "identity/translatorparser.h"

#include <vector>

#include "lookupfixture.h"

namespace {

using TokenizerTest = lookuptest::KitFolder;

bool EndsTheCall(ParseAction action) {
    return action == ParseAction::EndSecondNumber || action == ParseAction::EndText ||
           action == ParseAction::LineBreakError || action == ParseAction::SyntaxError;
}

const ParseTransition* FirstMatch(const ParseState& state, unsigned char byte) {
    const ParseTransition* move = state.transitions;
    while (move->match != kMatchDefault && !MatchesCode(move->match, byte)) ++move;
    return move;
}

// Whatever byte arrives in whatever state, the tokenizer either consumes it or ends the
// call: a default transition pushes the byte back, so following default transitions from
// any state must reach, without a cycle, a state that ends the call or one that takes the
// byte through a transition of its own. A state entered by a default must not append the
// byte either, or it would be appended twice.
TEST(LookupGrammar, EveryByteInEveryStateMovesOn) {
    const ParseGrammar& grammar = LookupGrammar();
    for (int start = 0; start < grammar.stateCount; ++start) {
        if (EndsTheCall(grammar.states[start].action)) continue;  // never left by a move
        for (int value = 0; value < 256; ++value) {
            const unsigned char byte = static_cast<unsigned char>(value);
            int state = start, steps = 0;
            for (;;) {
                const ParseTransition* move = FirstMatch(grammar.states[state], byte);
                ASSERT_GE(move->next, 0);
                ASSERT_LT(move->next, grammar.stateCount);
                if (move->match != kMatchDefault) break;  // consumed
                state = move->next;
                const ParseAction action = grammar.states[state].action;
                EXPECT_NE(action, ParseAction::AppendChar) << "from " << start << " byte " << value;
                if (EndsTheCall(action)) break;
                ASSERT_LT(++steps, grammar.stateCount)
                    << "from " << start << " byte " << value << " is pushed back forever";
            }
        }
    }
}

TEST(MatchesCode, SpecialCodesAndTheirOwnBytes) {
    EXPECT_TRUE(MatchesCode('#', 'f'));
    EXPECT_TRUE(MatchesCode('#', 'F'));
    EXPECT_TRUE(MatchesCode('#', '#'));
    EXPECT_FALSE(MatchesCode('#', 'g'));
    EXPECT_TRUE(MatchesCode('@', '\xE9'));
    EXPECT_TRUE(MatchesCode('@', '\0'));
    for (char excluded : {'"', '\n', '\r', '\\'}) EXPECT_FALSE(MatchesCode('@', excluded));
    for (char letter : std::string("abfnrtv\\'\"?0123456789x"))
        EXPECT_TRUE(MatchesCode(kMatchEscapeLetter, letter)) << letter;
    for (char other : {'q', 'X', 'c', '\0'}) EXPECT_FALSE(MatchesCode(kMatchEscapeLetter, other));
}

TEST(ReadHexNumber, ReadsLikePercentXAndKeepsTheLow32Bits) {
    struct Case { const char* text; std::uint32_t value; } cases[] = {
        {"", 0}, {"0", 0}, {"46BDA767", 0x46BDA767u}, {"ffffffff", 0xFFFFFFFFu},
        {"12zz", 0x12}, {"zz12", 0},
        {"100000000", 0},                          // 2^32: the low 32 bits are 0
        {"123456789", 0x23456789u},                // nine digits: the last eight count
        {"0000000000000000ABCDEF01", 0xABCDEF01u}, // leading zeros never matter
    };
    for (const Case& c : cases) EXPECT_EQ(ReadHexNumber(c.text), c.value) << c.text;
}

struct Token {
    ParseResult result;
    std::uint32_t first, second;
    std::string text;
};

class Tokens : public lookuptest::KitFolder {
protected:
    explicit Tokens(LeadByteTest isLeadByte = lookuptest::NoLeadByte) : parser_(isLeadByte) {}

    // Every token of the file, up to and including the first that is not a number or text.
    std::vector<Token> ReadAll(const std::string& bytes) {
        LookupStream input;
        EXPECT_TRUE(input.Open(Write("t.LKP", bytes)));
        std::vector<Token> tokens;
        for (;;) {
            ParseResult result = parser_.ReadToken(input);
            tokens.push_back({result, parser_.FirstNumber(), parser_.SecondNumber(),
                              parser_.TokenText()});
            if (result != ParseResult::NumbersRead && result != ParseResult::TextRead) break;
            if (tokens.size() > 100) break;  // a tokenizer that stopped moving on
        }
        return tokens;
    }
    LookupFileParser parser_;
};

TEST_F(Tokens, ReadsNumbersThenTexts) {
    auto tokens = ReadAll("46BDA767 1f \"5.00 FT2\" \"5,00 FT2\"\r\n0 0\t\"\"\n \"x\"\n");
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[0].result, ParseResult::NumbersRead);
    EXPECT_EQ(tokens[0].first, 0x46BDA767u);
    EXPECT_EQ(tokens[0].second, 0x1Fu);
    EXPECT_EQ(tokens[0].text, "");
    EXPECT_EQ(tokens[1].result, ParseResult::TextRead);
    EXPECT_EQ(tokens[1].text, "5.00 FT2");
    EXPECT_EQ(tokens[2].text, "5,00 FT2");
    EXPECT_EQ(tokens[3].result, ParseResult::NumbersRead);
    EXPECT_EQ(tokens[3].first, 0u);
    EXPECT_EQ(tokens[4].result, ParseResult::TextRead);
    EXPECT_EQ(tokens[4].text, "");  // an empty text is a text
    EXPECT_EQ(tokens[5].text, "x");
    EXPECT_EQ(tokens[6].result, ParseResult::EndOfInput);
    EXPECT_EQ(parser_.LineCount(), 3);
}

TEST_F(Tokens, NumbersMaySpanLinesAndCommentsStandBetweenTokens) {
    auto tokens = ReadAll("; a comment with \"quotes\" and \\ backslash\n"
                          "  12\n  34 ; trailing\n\"a\";\n\"b\"");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].result, ParseResult::NumbersRead);
    EXPECT_EQ(tokens[0].first, 0x12u);
    EXPECT_EQ(tokens[0].second, 0x34u);
    EXPECT_EQ(tokens[1].text, "a");
    EXPECT_EQ(tokens[2].text, "b");  // no line break after the last text
    EXPECT_EQ(tokens[3].result, ParseResult::EndOfInput);
    EXPECT_EQ(parser_.LineCount(), 4);
}

TEST_F(Tokens, EscapesAreKeptAsWritten) {
    auto tokens = ReadAll("\"say \\\"hi\\\"\\n \\x41 \\\\n \\101 \\? \\'\"");
    ASSERT_GE(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].result, ParseResult::TextRead);
    EXPECT_EQ(tokens[0].text, "say \\\"hi\\\"\\n \\x41 \\\\n \\101 \\? \\'");
}

TEST_F(Tokens, MalformedInputEndsInParseError) {
    struct Case { const char* name; std::string bytes; std::size_t at; } cases[] = {
        {"raw LF in a text", "\"ab\ncd\"", 0},
        {"CR LF in a text", "\"ab\r\ncd\"", 0},
        {"lone CR in a text", "\"ab\rcd\"", 0},
        {"backslash before a line break", "\"ab\\\ncd\"", 0},
        {"unknown escape", "\"a\\qb\"", 0},
        {"stray byte between tokens", "\"a\" z \"b\"", 1},
        {"one number before a text", "12 \"a\"", 0},
        {"number glued to a text", "12\"a\"", 0},
        {"NUL between tokens", std::string("\"a\"\0", 4), 1},
    };
    for (const Case& c : cases) {
        auto tokens = ReadAll(c.bytes);
        ASSERT_EQ(tokens.size(), c.at + 1) << c.name;
        EXPECT_EQ(tokens[c.at].result, ParseResult::ParseError) << c.name;
    }
}

TEST_F(Tokens, EndOfInputDropsAnUnfinishedToken) {
    struct Case { const char* name; std::string bytes; } cases[] = {
        {"inside a text", "\"abc"},
        {"after the first number", "12 "},
        {"inside the second number", "12 34"},
        {"after a backslash", "\"ab\\"},
        {"ctrl-z inside a text", std::string("\"ab\x1A" "c\"", 6)},
    };
    for (const Case& c : cases) {
        auto tokens = ReadAll(c.bytes);
        ASSERT_EQ(tokens.size(), 1u) << c.name;
        EXPECT_EQ(tokens[0].result, ParseResult::EndOfInput) << c.name;
    }
}

TEST_F(Tokens, AnotherCallAfterTheEndAnswersTheEndAgain) {
    LookupStream input;
    ASSERT_TRUE(input.Open(Write("t.LKP", "\"a\"")));
    EXPECT_EQ(parser_.ReadToken(input), ParseResult::TextRead);
    EXPECT_EQ(parser_.ReadToken(input), ParseResult::EndOfInput);
    EXPECT_EQ(parser_.ReadToken(input), ParseResult::EndOfInput);
}

class ShiftJisTokens : public Tokens {
protected:
    ShiftJisTokens() : Tokens(lookuptest::ShiftJisLeadByte) {}
};

// 0x83 0x5C is katakana SO; 0x95 0x5C and 0x94 0x5C are kanji. Their second byte is the
// backslash, which must not start an escape; 0x81 0x22 must not end the text either.
TEST_F(ShiftJisTokens, DoubleByteCharactersAreTakenWhole) {
    auto tokens = ReadAll("\"\x83\x5C\" \"\x95\x5C\x94\x5C\\n\" \"\x81\x22\"");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].result, ParseResult::TextRead);
    EXPECT_EQ(tokens[0].text, "\x83\x5C");
    EXPECT_EQ(tokens[1].text, "\x95\x5C\x94\x5C\\n");
    EXPECT_EQ(tokens[2].text, "\x81\x22");
    EXPECT_EQ(tokens[3].result, ParseResult::EndOfInput);
}

// Comments in a Japanese lookup file: in Shift-JIS ("\x93\xFA\x96\x7B\x8C\xEA" is the word for
// Japanese), or in UTF-8 read under the Shift-JIS code page, where the last byte of
// "\xE8\xAA\x9E" is a lead byte just before the line end. Wherever a comment stands, none of
// its bytes reaches a token and it ends at its line end, so every file below holds the same
// two records.
TEST_F(ShiftJisTokens, CommentsGiveNoBytesToTokensAndEndAtTheirLineEnd) {
    const std::string translated = "\x83\x5C\x83\x74\x83\x67";  // taken whole: 0x5C is no escape
    const std::string numbers = "46BDA767 0", source = "\"5.00 FT2\"";
    const std::string target = "\"" + translated + "\"";
    const std::string second = "1F 2 \"Yes\" \"\x82\xCD\x82\xA2\"";
    for (const char* text : {"; \x93\xFA\x96\x7B\x8C\xEA", "; UTF-8 \xE8\xAA\x9E"}) {
        for (const char* lineEnd : {"\n", "\r\n"}) {
            const std::string c = text + std::string(lineEnd);
            const std::string first = numbers + " " + source + " " + target;
            struct Place { const char* name; std::string bytes; } places[] = {
                {"before the records", c + first + "\n" + second},
                {"after the numbers", numbers + " " + c + source + " " + target + "\n" + second},
                {"right after the numbers", numbers + c + source + " " + target + "\n" + second},
                {"between the texts", numbers + " " + source + " " + c + target + "\n" + second},
                {"right after the source text", numbers + " " + source + c + target + " " + second},
                {"between the records", first + " " + c + second},
                {"right after a record", first + c + second},
                {"at the end without a line end", first + "\n" + second + text},
                {"everywhere",
                 c + c + numbers + c + source + c + c + target + c + second + c + text},
            };
            for (const Place& place : places) {
                const std::string name = std::string(place.name) + ", " + text + ", " +
                                         (lineEnd[0] == '\r' ? "CR LF" : "LF");
                auto tokens = ReadAll(place.bytes);
                EXPECT_EQ(tokens.size(), 7u) << name;
                if (tokens.size() != 7u) continue;
                const Token expected[] = {
                    {ParseResult::NumbersRead, 0x46BDA767u, 0, ""},
                    {ParseResult::TextRead, 0, 0, "5.00 FT2"},
                    {ParseResult::TextRead, 0, 0, translated},
                    {ParseResult::NumbersRead, 0x1F, 2, ""},
                    {ParseResult::TextRead, 0, 0, "Yes"},
                    {ParseResult::TextRead, 0, 0, "\x82\xCD\x82\xA2"},
                    {ParseResult::EndOfInput, 0, 0, ""},
                };
                for (std::size_t i = 0; i < tokens.size(); ++i) {
                    EXPECT_EQ(tokens[i].result, expected[i].result) << name << ", token " << i;
                    EXPECT_EQ(tokens[i].first, expected[i].first) << name << ", token " << i;
                    EXPECT_EQ(tokens[i].second, expected[i].second) << name << ", token " << i;
                    EXPECT_EQ(tokens[i].text, expected[i].text) << name << ", token " << i;
                }
            }
        }
    }
}

TEST_F(Tokens, WithoutADoubleByteCodePageTheSameBytesAreAnEscape) {
    // 0x83 is a plain byte here, so 0x5C 0x22 is an escaped quote and the text never ends.
    auto tokens = ReadAll("\"\x83\x5C\" \"b\"");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].text, "\x83\\\" ");
    EXPECT_EQ(tokens[0].result, ParseResult::TextRead);
}

}  // namespace
