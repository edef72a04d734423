/*
 * Keeps the run log as one C file guarded by lock_. Open, Close, Flush and each insertion take the
 * lock, so the main thread and the agent thread never mix characters within one insertion. The
 * stream operators turn numbers into text in a local buffer and pass everything to Write, which
 * drops the data while no file is open. Endl writes the line end and flushes under a single hold
 * of the lock.
 */
#include "launch/runlog.h"

#include <cstring>

#include "launch/runlogfile.h"

RunLog::~RunLog() { Close(); }

bool RunLog::Open(const char* path, bool* refused) {
    LockGuard guard(lock_);
    // Opening again closes the file already held, so the log keeps at most one file.
    if (file_) std::fclose(file_);
    bool notOwnFile = false;
    file_ = OpenLogFile(path, notOwnFile);
    // Set whether or not the open succeeded, so the caller can tell a refused name from a plain
    // failure.
    if (refused) *refused = notOwnFile;
    return file_ != nullptr;
}

void RunLog::Close() {
    LockGuard guard(lock_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void RunLog::Write(const char* data, std::size_t length) {
    LockGuard guard(lock_);
    if (file_ && length) std::fwrite(data, 1, length, file_);
}

RunLog& RunLog::operator<<(const char* text) {
    if (text) Write(text, std::strlen(text));
    return *this;
}

RunLog& RunLog::operator<<(const std::string& text) {
    Write(text.data(), text.size());
    return *this;
}

RunLog& RunLog::operator<<(unsigned value) {
    char digits[16];
    int length = std::snprintf(digits, sizeof(digits), "%u", value);
    Write(digits, std::size_t(length));
    return *this;
}

RunLog& RunLog::operator<<(int value) {
    char digits[16];
    int length = std::snprintf(digits, sizeof(digits), "%d", value);
    Write(digits, std::size_t(length));
    return *this;
}

void RunLog::WriteLineEnd() { Write("\n", 1); }

void RunLog::Flush() {
    LockGuard guard(lock_);
    if (file_) std::fflush(file_);
}

void RunLog::WriteLineEndAndFlush() {
    // One hold of the lock for both steps, so no other insertion comes between this line end and
    // its flush.
    LockGuard guard(lock_);
    if (!file_) return;
    std::fputc('\n', file_);
    std::fflush(file_);
}

RunLog& LineEnd(RunLog& log) {
    log.WriteLineEnd();
    return log;
}

RunLog& Flush(RunLog& log) {
    log.Flush();
    return log;
}

RunLog& Endl(RunLog& log) {
    log.WriteLineEndAndFlush();
    return log;
}
