// A backtracking matcher for the dialect of the offset date tokens, compiled to a list of byte-set atoms.
// Every atom is "one byte out of a set", with an optional repeat mark; literal bytes, the dot
// and bracketed classes are all such sets, so matching needs no other node kinds.
#include "tokenize/datematcher.h"

#include <cstring>

namespace {

// Parses a bracketed class that starts just after '['; sets *next past its ']'. 0 if unclosed.
int ParseClass(const char* p, std::bitset<256>& bytes, const char** next) {
    // A leading '^' negates the class. The flip comes after every member is collected, so the
    // negation covers all 256 bytes.
    bool negate = false;
    if (*p == '^') {
        negate = true;
        ++p;
    }
    // A ']' right after '[' or '[^' is a member rather than the end, so "[]a]" accepts ']' and
    // 'a'.
    bool first = true;
    while (*p && (*p != ']' || first)) {
        first = false;
        unsigned char low = static_cast<unsigned char>(*p);
        // A backslash takes the next byte literally: "[-\+]" accepts '-' and '+'. The leading '-'
        // there is literal because no range precedes it.
        if (*p == '\\') {
            if (!p[1]) return 0;
            low = static_cast<unsigned char>(*++p);
        }
        ++p;
        // A range a-z, unless the '-' is the last thing before ']'.
        if (*p == '-' && p[1] && p[1] != ']') {
            ++p;
            unsigned char high = static_cast<unsigned char>(*p);
            if (*p == '\\') {
                if (!p[1]) return 0;
                high = static_cast<unsigned char>(*++p);
            }
            ++p;
            // A reversed range such as "z-a" sets no bytes. The unsigned counter lets the range
            // end at 255 without wrapping.
            for (unsigned c = low; c <= high; ++c) bytes.set(c);
        } else {
            bytes.set(low);
        }
    }
    if (*p != ']') return 0;
    if (negate) bytes.flip();
    *next = p + 1;
    return 1;
}

}  // namespace

SimpleRegex::SimpleRegex(const char* pattern) {
    const char* p = pattern ? pattern : "";
    if (*p == '^') {
        anchorStart_ = 1;
        ++p;
    }
    bool lastWasAtom = false;  // a repeat mark may follow
    while (*p) {
        char c = *p;
        // Only a '$' that is the last character anchors. Anywhere else it becomes a literal atom
        // below.
        if (c == '$' && p[1] == '\0') {
            anchorEnd_ = 1;
            break;
        }
        // Resetting lastWasAtom makes a second mark literal: "a**" is 'a' repeated, then a literal
        // '*'.
        if ((c == '*' || c == '+' || c == '?') && lastWasAtom) {
            atoms_.back().repeat = c == '*' ? kStar : c == '+' ? kPlus : kOptional;
            lastWasAtom = false;
            ++p;
            continue;
        }
        Atom atom{{}, kOnce};
        if (c == '\\') {
            if (!p[1]) {
                valid_ = 0;
                break;
            }
            atom.bytes.set(static_cast<unsigned char>(p[1]));
            p += 2;
        } else if (c == '.') {
            atom.bytes.set();
            ++p;
        } else if (c == '[') {
            // On success, ParseClass moves p past the class's ']'.
            if (!ParseClass(p + 1, atom.bytes, &p)) {
                valid_ = 0;
                break;
            }
        } else {
            atom.bytes.set(static_cast<unsigned char>(c));
            ++p;
        }
        atoms_.push_back(atom);
        lastWasAtom = true;
    }
    // An invalid pattern keeps no atoms, and Find returns 0 for it through valid_.
    if (!valid_) {
        atoms_.clear();
        return;
    }
    // The first atom must be single-byte and unrepeated. For the date patterns this is the escaped
    // '$', which lets Find jump with memchr.
    if (!atoms_.empty() && atoms_[0].repeat == kOnce && atoms_[0].bytes.count() == 1) {
        for (int c = 0; c < 256; ++c)
            if (atoms_[0].bytes.test(std::size_t(c))) firstByte_ = c;
    }
}

// Matches atoms from index atom onward at position at, recursing once per atom. On success *stop
// is where the match ended.
bool SimpleRegex::MatchHere(std::size_t atom, const char* at, const char* end,
                            const char** stop) const {
    if (atom == atoms_.size()) {
        if (anchorEnd_ && at != end) return false;
        *stop = at;
        return true;
    }
    const Atom& a = atoms_[atom];
    auto accepts = [&](const char* q) {
        return q < end && a.bytes.test(static_cast<unsigned char>(*q));
    };
    switch (a.repeat) {
    case kOnce:
        return accepts(at) && MatchHere(atom + 1, at + 1, end, stop);
    case kOptional:
        // The optional atom is tried with its byte first, then without it.
        if (accepts(at) && MatchHere(atom + 1, at + 1, end, stop)) return true;
        return MatchHere(atom + 1, at, end, stop);
    case kStar:
    case kPlus: {
        // Greedy: counts the longest run, then tries lengths from that run down to least. For
        // [0-9]+ on "12)" it tries 2 and then 1.
        std::size_t run = 0;
        while (accepts(at + run)) ++run;
        std::size_t least = a.repeat == kPlus ? 1 : 0;
        for (std::size_t taken = run + 1; taken-- > least;)
            if (MatchHere(atom + 1, at + taken, end, stop)) return true;
        return false;
    }
    }
    return false;
}

int SimpleRegex::Find(const std::string& text, std::size_t from, std::size_t& start,
                      std::size_t& length) const {
    if (!valid_ || from > text.size()) return 0;
    const char* base = text.data();
    const char* end = base + text.size();
    // With a caret only position 0 is tried, so any from above 0 finds nothing. Without one,
    // positions up to text.size() allow a match at the very end.
    std::size_t last = anchorStart_ ? 0 : text.size();
    for (std::size_t i = from; i <= last; ++i) {
        if (firstByte_ >= 0) {
            // No further occurrence of the first byte means no match can start anywhere later.
            const void* hit = std::memchr(base + i, firstByte_, text.size() - i);
            if (!hit) return 0;
            i = std::size_t(static_cast<const char*>(hit) - base);
            if (i > last) return 0;
        }
        const char* stop = nullptr;
        if (MatchHere(0, base + i, end, &stop)) {
            start = i;
            length = std::size_t(stop - (base + i));
            return 1;
        }
    }
    return 0;
}

// Compiles the pattern afresh on each call.
int FindPattern(const char* pattern, const std::string& text, std::size_t from, std::size_t& start,
                std::size_t& length) {
    return SimpleRegex(pattern).Find(text, from, start, length);
}
