// The lookup file tokenizer and its grammar. Double-byte characters of the ANSI code page are
// taken whole before the grammar sees them, so a second byte equal to a backslash or a quote
// never starts an escape or ends a text. A comment is the exception: its bytes are matched one
// by one and dropped, since a comment may hold text of another code page (a lead byte there may
// stand just before the line feed) and none of it belongs to a token.
#include "identity/translatorparser.h"

#include <cstring>

namespace {

// Blanks between tokens; the four lists that follow a separator share this layout.
constexpr ParseTransition kBetweenTokensMoves[] = {
    {' ', kBetweenTokens},   {'\t', kBetweenTokens},       {'\r', kBetweenTokens},
    {'\n', kLineBetweenTokens}, {';', kComment},           {'"', kTextOpen},
    {kMatchHexDigit, kFirstNumber},                        {kMatchDefault, kUnexpected},
};
// Everything up to the line feed belongs to the comment.
constexpr ParseTransition kCommentMoves[] = {
    {'\n', kLineBetweenTokens}, {kMatchPlainText, kComment}, {'"', kComment},
    {'\\', kComment},           {'\r', kComment},            {kMatchDefault, kUnexpected},
};
constexpr ParseTransition kFirstNumberMoves[] = {
    {kMatchHexDigit, kFirstNumber}, {kMatchDefault, kEndFirstNumber},
};
// The two numbers of a record are separated by blanks, tabs or line breaks, nothing else.
constexpr ParseTransition kBetweenNumbersMoves[] = {
    {' ', kBetweenNumbers},  {'\t', kBetweenNumbers}, {'\r', kBetweenNumbers},
    {'\n', kLineBetweenNumbers}, {kMatchHexDigit, kSecondNumber}, {kMatchDefault, kUnexpected},
};
constexpr ParseTransition kSecondNumberMoves[] = {
    {kMatchHexDigit, kSecondNumber}, {kMatchDefault, kEndSecondNumber},
};
constexpr ParseTransition kTextMoves[] = {
    {'"', kTextEnd},      {'\\', kEscape},       {'\n', kTextLineBreak},
    {'\r', kTextLineBreak}, {kMatchPlainText, kTextByte}, {kMatchDefault, kUnexpected},
};
// After \x or a digit escape the digits are ordinary text bytes, so any number may follow;
// the text keeps them as written.
constexpr ParseTransition kEscapeMoves[] = {
    {kMatchEscapeLetter, kTextByte}, {'\n', kTextLineBreak}, {'\r', kTextLineBreak},
    {kMatchDefault, kUnexpected},
};
// States whose action ends the call are never left through their transitions.
constexpr ParseTransition kFinalMoves[] = {{kMatchDefault, kUnexpected}};

constexpr ParseState kLookupStates[kLookupStateCount] = {
    {kBetweenTokensMoves, ParseAction::None},             // kBetweenTokens
    {kBetweenTokensMoves, ParseAction::CountLine},        // kLineBetweenTokens
    {kCommentMoves, ParseAction::None, LeadBytes::Matched},  // kComment
    {kFirstNumberMoves, ParseAction::AppendChar},         // kFirstNumber
    {kBetweenNumbersMoves, ParseAction::EndFirstNumber},  // kEndFirstNumber
    {kBetweenNumbersMoves, ParseAction::None},            // kBetweenNumbers
    {kBetweenNumbersMoves, ParseAction::CountLine},       // kLineBetweenNumbers
    {kSecondNumberMoves, ParseAction::AppendChar},        // kSecondNumber
    {kFinalMoves, ParseAction::EndSecondNumber},          // kEndSecondNumber
    {kTextMoves, ParseAction::None},                      // kTextOpen
    {kTextMoves, ParseAction::AppendChar},                // kTextByte
    {kEscapeMoves, ParseAction::AppendChar},              // kEscape
    {kFinalMoves, ParseAction::EndText},                  // kTextEnd
    {kFinalMoves, ParseAction::LineBreakError},           // kTextLineBreak
    {kFinalMoves, ParseAction::SyntaxError},              // kUnexpected
};

constexpr ParseGrammar kLookupGrammar = {kLookupStates, kLookupStateCount};

int HexDigitValue(unsigned char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

}  // namespace

const ParseGrammar& LookupGrammar() { return kLookupGrammar; }

std::uint32_t ReadHexNumber(const std::string& text) {
    std::uint32_t value = 0;
    for (unsigned char byte : text) {
        int digit = HexDigitValue(byte);
        if (digit < 0) break;
        value = (value << 4) | std::uint32_t(digit);  // unsigned: wraps, never overflows
    }
    return value;
}

bool MatchesCode(unsigned char code, unsigned char byte) {
    if (code == byte) return true;
    switch (code) {
    case kMatchHexDigit:
        return HexDigitValue(byte) >= 0;
    case kMatchPlainText:
        return byte != '"' && byte != '\n' && byte != '\r' && byte != '\\';
    case kMatchEscapeLetter:
        return byte != 0 && std::strchr("abfnrtv\\'\"?0123456789x", byte) != nullptr;
    default:
        return false;
    }
}

ParseResult LookupFileParser::Run(ParseAction action, unsigned char byte) {
    switch (action) {
    case ParseAction::None:
        return ParseResult::Continue;
    case ParseAction::AppendChar:
        tokenText_ += char(byte);
        return ParseResult::Continue;
    case ParseAction::EndFirstNumber:
        firstNumber_ = ReadHexNumber(tokenText_);
        tokenText_.clear();
        return ParseResult::Continue;
    case ParseAction::EndSecondNumber:
        secondNumber_ = ReadHexNumber(tokenText_);
        tokenText_.clear();
        return ParseResult::NumbersRead;
    case ParseAction::EndText:
        return ParseResult::TextRead;
    case ParseAction::CountLine:
        ++lineCount_;
        return ParseResult::Continue;
    case ParseAction::LineBreakError:
        ++lineCount_;
        return ParseResult::ParseError;
    case ParseAction::SyntaxError:
        return ParseResult::ParseError;
    }
    return ParseResult::ParseError;
}
