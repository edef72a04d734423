#include "launch/runlog.h"

#include <cstring>

#include "host/nativepath.h"

RunLog::~RunLog() { Close(); }

bool RunLog::Open(const char* path) {
    LockGuard guard(lock_);
    if (file_) std::fclose(file_);
    // "a" appends and creates; "t" asks the Windows C runtime for CR LF line ends. The C
    // runtime opens without a sharing restriction, so other programs may read the log meanwhile.
    // The native build reads the name as a Windows path, "NUL:" included.
#ifdef _WIN32
    file_ = std::fopen(path, "at");
#else
    file_ = std::fopen(NativePath(path).c_str(), "a");
#endif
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
