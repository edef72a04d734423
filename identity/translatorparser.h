// The lookup file tokenizer: a table-driven state machine that reads a lookup file byte by
// byte and delivers its tokens, the two hexadecimal numbers of a record or one quoted text.
// The grammar is constant data (LookupGrammar); the engine runs whatever grammar it is given.
#ifndef IDENTITY_TRANSLATORPARSER_H
#define IDENTITY_TRANSLATORPARSER_H

#include <cstdint>
#include <string>

#include "host/codepage.h"
#include "identity/lookupstream.h"

enum class ParseResult {
    EndOfInput = 0,
    Continue = 1,  // passes only between an action and the tokenizer
    NumbersRead = 2,
    TextRead = 3,
    ParseError = 4,
};

// Match codes with a meaning of their own; any other code matches the byte equal to it. A
// code also always matches the byte equal to it, so '#' matches '#' and '@' matches '@'.
const unsigned char kMatchHexDigit = '#';      // 0-9, a-f, A-F
const unsigned char kMatchPlainText = '@';     // any byte but '"', LF, CR and backslash
const unsigned char kMatchEscapeLetter = 0x01; // one of abfnrtv\'"?0123456789x
const unsigned char kMatchDefault = 0x00;      // ends a list; taken when nothing else matched

enum class ParseAction {
    None,
    AppendChar,       // token text += byte
    EndFirstNumber,   // first number = token text as hex; token text emptied
    EndSecondNumber,  // second number = token text as hex; token text emptied; NumbersRead
    EndText,          // TextRead
    CountLine,        // line count + 1
    LineBreakError,   // line count + 1; ParseError
    SyntaxError,      // a byte the grammar does not allow here; ParseError
};

struct ParseTransition {
    unsigned char match;
    int next;
};

// What a state does with a lead byte of a double-byte character of the ANSI code page.
enum class LeadBytes {
    TakenWhole,  // the lead byte and the byte after it join the token text, unseen by the grammar
    Matched,     // the lead byte goes through the state's transitions alone, like any other byte
};

struct ParseState {
    const ParseTransition* transitions;  // ends with the kMatchDefault transition
    ParseAction action;                  // run each time the state is entered
    LeadBytes leadBytes = LeadBytes::TakenWhole;  // for the bytes read while in this state
};

struct ParseGrammar {
    const ParseState* states;  // state 0 is the state between tokens
    int stateCount;
};

// The states of the lookup file grammar, exported so that a checker can tell in words where a
// rejected file went wrong (LookupFileParser::FaultState).
enum LookupGrammarState {
    kBetweenTokens,        // 0: where every ReadToken starts
    kLineBetweenTokens,    // a line break between tokens
    kComment,              // from ';' to the end of the line
    kFirstNumber,          // digits of the first number
    kEndFirstNumber,       // the byte after them, read again here
    kBetweenNumbers,       // blanks between the two numbers
    kLineBetweenNumbers,   // a line break between the two numbers
    kSecondNumber,         // digits of the second number
    kEndSecondNumber,      // the byte after them, left for the next call
    kTextOpen,             // the opening quote (not kept)
    kTextByte,             // a plain byte of a text
    kEscape,               // a backslash, kept with the escape letter after it
    kTextEnd,              // the closing quote (not kept)
    kTextLineBreak,        // a raw CR or LF inside a text
    kUnexpected,           // any byte the grammar does not allow where it stands
    kLookupStateCount
};

// The lookup file grammar. Tokens may be separated by blanks, tabs and line breaks; a ';'
// where a token may start begins a comment that runs to the end of the line. A comment's bytes
// are matched one by one: none of them reaches a token, and a lead byte just before the line
// end does not take the line feed with it. Numbers are hexadecimal digits without a prefix. A
// text runs between double quotes; inside it a backslash must be followed by an escape letter,
// and a raw CR or LF rejects the file.
const ParseGrammar& LookupGrammar();

// Reads hexadecimal digits from the start of text, as "%x" does, and stops at the first
// other byte. A value longer than 8 digits keeps its low 32 bits (the last 8 digits), which
// is what the 32-bit arithmetic of a C runtime's scanf gives; leading zeros never matter.
std::uint32_t ReadHexNumber(const std::string& text);

// True when the match code accepts the byte.
bool MatchesCode(unsigned char code, unsigned char byte);

class LookupFileParser {
public:
    // isLeadByte names the double-byte characters of the file's code page: such a character is
    // taken whole, before the grammar sees either of its bytes.
    explicit LookupFileParser(LeadByteTest isLeadByte, const ParseGrammar& grammar = LookupGrammar())
        : isLeadByte_(isLeadByte), grammar_(grammar) {}

    // Reads one token: on NumbersRead the two numbers hold the record's numbers, on TextRead
    // the token text holds the text between the quotes with its escapes as written. The input
    // is a LookupStream, or any source with its Get, Unget, AtEnd and Failed (a checker's
    // stream that keeps track of where each byte stands).
    template <class Input>
    ParseResult ReadToken(Input& input);

    int LineCount() const { return lineCount_; }
    std::uint32_t FirstNumber() const { return firstNumber_; }
    std::uint32_t SecondNumber() const { return secondNumber_; }
    const std::string& TokenText() const { return tokenText_; }
    // After a ParseError: the state the tokenizer was in when it met the byte it refused.
    int FaultState() const { return faultState_; }

private:
    ParseResult Run(ParseAction action, unsigned char byte);

    const LeadByteTest isLeadByte_;
    const ParseGrammar& grammar_;
    int lineCount_ = 0;              // line breaks seen since the file was opened
    std::uint32_t firstNumber_ = 0;
    std::uint32_t secondNumber_ = 0;
    std::string tokenText_;          // the bytes gathered for the current token
    int faultState_ = kBetweenTokens;  // where the last ParseError was met
};

template <class Input>
ParseResult LookupFileParser::ReadToken(Input& input) {
    firstNumber_ = 0;
    secondNumber_ = 0;
    tokenText_.clear();
    if (input.AtEnd()) return input.Failed() ? ParseResult::ParseError : ParseResult::EndOfInput;

    int state = 0;
    for (;;) {
        int read = input.Get();
        if (read == EOF) return ParseResult::EndOfInput;  // an unfinished token is dropped
        unsigned char byte = static_cast<unsigned char>(read);

        if (grammar_.states[state].leadBytes == LeadBytes::TakenWhole && isLeadByte_(byte)) {
            tokenText_ += char(byte);
            int trail = input.Get();
            if (trail != EOF) tokenText_ += char(trail);
            continue;
        }

        const ParseTransition* move = grammar_.states[state].transitions;
        while (move->match != kMatchDefault && !MatchesCode(move->match, byte)) ++move;
        if (move->match == kMatchDefault) input.Unget(byte);  // read again in the new state

        const int from = state;
        state = move->next;
        ParseResult result = Run(grammar_.states[state].action, byte);
        if (result != ParseResult::Continue) {
            if (result == ParseResult::ParseError) faultState_ = from;
            return result;
        }
    }
}

#endif
