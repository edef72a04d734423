// A text read from a system call that answers in a caller's buffer and, when the buffer is too
// small, says how long the text is (MsiGetProductInfoA and its kin): in, the buffer's size with
// room for the NUL; out, the text's length without it, with ERROR_MORE_DATA when it did not
// fit. The buffer grows to what the call asks for, so no text is cut or lost for its length.
#ifndef HOST_GROWINGTEXT_H
#define HOST_GROWINGTEXT_H

#include <string>

const unsigned kErrorMoreData = 234;  // ERROR_MORE_DATA

// Calls read(buffer, &size) until the text fits: true with the text, false when the call fails
// otherwise or the text keeps growing between calls (asked for at most three times).
template <class Read>
bool ReadGrowingText(Read read, std::string& text) {
    std::string buffer(64, '\0');  // most texts fit the first time
    for (int attempt = 0; attempt < 3; ++attempt) {
        unsigned long size = buffer.size();
        const unsigned result = read(&buffer[0], &size);
        if (result == kErrorMoreData && size >= buffer.size()) {
            buffer.assign(size + 1, '\0');
            continue;
        }
        if (result != 0 || size >= buffer.size()) return false;
        text.assign(buffer.data(), size);
        return true;
    }
    return false;
}

#endif
