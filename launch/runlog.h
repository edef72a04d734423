// The run log: a text file opened for appending (or the null device), written by the main
// thread and the agent window thread. Every single insertion - one text, one number, one line
// end - is made under the log's own lock, so two insertions never mix their characters; a line
// built from several insertions may still have the other thread's output between its pieces.
#ifndef LAUNCH_RUNLOG_H
#define LAUNCH_RUNLOG_H

#include <cstdio>
#include <string>

#include "host/lock.h"

class RunLog {
public:
    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Opens the file for appending in text mode (line ends stored as CR LF on Windows), creating
    // it when missing. On failure the log stays in a failed state and drops every write.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    RunLog& operator<<(const char* text);
    RunLog& operator<<(const std::string& text);
    RunLog& operator<<(unsigned value);  // unsigned decimal
    RunLog& operator<<(int value);       // signed decimal
    RunLog& operator<<(RunLog& (*manipulator)(RunLog&)) { return manipulator(*this); }

    void WriteLineEnd();
    void Flush();
    void WriteLineEndAndFlush();

private:
    void Write(const char* data, std::size_t length);

    std::FILE* file_ = nullptr;
    Lock lock_;
};

// A line end as an insertion of its own.
RunLog& LineEnd(RunLog& log);
// A flush of everything written so far.
RunLog& Flush(RunLog& log);
// A line end followed by a flush, as one insertion.
RunLog& Endl(RunLog& log);

#endif
