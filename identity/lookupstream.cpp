// The platform-neutral half of LookupStream: push-back and the end and error tests.
#include "identity/lookupstream.h"

LookupStream::~LookupStream() {
    if (file_) std::fclose(file_);
}

int LookupStream::Get() {
    // A pushed-back byte comes first, even when no file is open.
    if (pushedBack_ != EOF) {
        int byte = pushedBack_;
        pushedBack_ = EOF;
        return byte;
    }
    if (!file_) return EOF;
    return ReadTextByte();
}

void LookupStream::Unget(int byte) { pushedBack_ = byte; }

int LookupStream::FileByte() {
    // A used-up block is refilled; a read of no bytes leaves next_ and filled_ at 0 and gives EOF.
    if (next_ == filled_) {
        filled_ = std::fread(block_, 1, sizeof(block_), file_);
        next_ = 0;
        if (filled_ == 0) return EOF;
    }
    return block_[next_++];
}

bool LookupStream::AtEnd() const {
    if (pushedBack_ != EOF) return false;
    if (!file_ || ended_) return true;
    // The end is reported only once the block is drained and the runtime has flagged an end or an
    // error.
    return next_ == filled_ && (std::feof(file_) || std::ferror(file_));
}

bool LookupStream::Failed() const { return file_ && std::ferror(file_); }
