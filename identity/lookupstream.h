// The byte source of the lookup file reader: a C runtime file read in blocks and handed out
// one byte at a time, with one byte of push-back, in the Windows text mode (CR LF reaches the reader as LF, and a
// Ctrl+Z byte ends the input) in both builds, so native tests see what SETUP.EXE sees.
#ifndef IDENTITY_LOOKUPSTREAM_H
#define IDENTITY_LOOKUPSTREAM_H

#include <cstdio>
#include <string>

#include "host/filestatus.h"

class BlockFile;

class LookupStream {
public:
    LookupStream() = default;
    ~LookupStream();
    LookupStream(const LookupStream&) = delete;
    LookupStream& operator=(const LookupStream&) = delete;

    // Opens a file (a Windows path) for reading without restricting other processes' access.
    bool Open(const std::string& path);
    // Opens a second reader of a file held open (a sealed kit's lookup file since its seal
    // check), from its first byte: the bytes read are those that were hashed, whatever the
    // folder holds under the name by now. Platform-specific.
    bool OpenHeld(const BlockFile& held);
    bool IsOpen() const { return file_ != nullptr; }

    // The next byte (0-255), or EOF at the end of the input or on a read error.
    int Get();
    // Pushes one byte back; the next Get returns it.
    void Unget(int byte);

    // True once a read has found the end of the input (a read error counts as an end too).
    bool AtEnd() const;
    // True when the underlying file reported a read error.
    bool Failed() const;

private:
    // The next byte after the text-mode translation; platform-specific.
    int ReadTextByte();
    // The next byte the C runtime delivers, from a block read ahead: a getc per byte costs
    // a lock of the file per byte in the Windows C runtime.
    int FileByte();
    // Gives back the byte FileByte just returned (not EOF).
    void StepBack() { --next_; }

    std::FILE* file_ = nullptr;
    int pushedBack_ = EOF;  // the byte Unget stored, or EOF for none
    bool ended_ = false;    // a Ctrl+Z byte was read (the native emulation only)
    unsigned char block_[4096];
    std::size_t next_ = 0;    // the next byte of the block to hand out
    std::size_t filled_ = 0;  // bytes in the block
};

// The next byte of `next` (a byte source giving EOF at its end) in the Windows C runtime's text
// mode: CR LF becomes LF (a lone CR stays a CR), and a Ctrl+Z byte ends the input for good
// (`ended` keeps that). `stepBack` gives back the byte `next` returned last.
template <class Next, class StepBack>
int TextModeByte(bool& ended, Next next, StepBack stepBack) {
    if (ended) return EOF;
    const int byte = next();
    if (byte == 0x1A) {
        ended = true;
        return EOF;
    }
    if (byte == '\r') {
        const int following = next();
        if (following == '\n') return '\n';
        if (following != EOF) stepBack();
    }
    return byte;
}

// True when a file system object of this name (a Windows path) exists: PathExists, the path
// checks' own query, on the path mapped for the native build.
#ifdef _WIN32
inline bool LookupFileExists(const std::string& path) { return PathExists(path); }
#else
bool LookupFileExists(const std::string& path);
#endif

#endif
