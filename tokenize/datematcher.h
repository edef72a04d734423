// The small regular-expression dialect that finds the offset date tokens. Only
// the backslash (next character literal), the dot (any byte), a bracketed class ([0-9],
// [^a], [-\+]) and the repeat marks * + ? are special, besides a caret at the very start and a
// dollar sign at the very end, which anchor the match. Parentheses are ordinary characters.
// It stands on its own so that tests and the fuzzer can ask it directly.
#ifndef TOKENIZE_DATEMATCHER_H
#define TOKENIZE_DATEMATCHER_H

#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

class SimpleRegex {
public:
    // Compiles the pattern. A pattern that ends in a lone backslash or leaves a class open is
    // invalid and matches nothing. A repeat mark with no atom before it (at the start, or right
    // after another repeat mark) is an ordinary character; so are a caret anywhere but first
    // and a dollar sign anywhere but last.
    explicit SimpleRegex(const char* pattern);

    int Valid() const { return valid_; }

    // The leftmost match that starts at or after from: 1 with its start and length, else 0.
    // Repeats are greedy and give back characters when the rest of the pattern needs them.
    // Cost: linear per start position for patterns with one repeat, as the date layouts have.
    int Find(const std::string& text, std::size_t from, std::size_t& start,
             std::size_t& length) const;

private:
    enum Repeat : char { kOnce, kStar, kPlus, kOptional };
    struct Atom {
        std::bitset<256> bytes;  // the bytes this atom accepts
        Repeat repeat;
    };

    bool MatchHere(std::size_t atom, const char* at, const char* end, const char** stop) const;

    std::vector<Atom> atoms_;
    int anchorStart_ = 0;
    int anchorEnd_ = 0;
    int valid_ = 1;
    int firstByte_ = -1;  // the byte every match begins with, when the first atom is one literal
};

// One-shot form: compiles pattern and searches text from position from.
int FindPattern(const char* pattern, const std::string& text, std::size_t from, std::size_t& start,
                std::size_t& length);

#endif
