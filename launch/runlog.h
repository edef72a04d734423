// The run log: a text file opened for appending (or the null device), written by the main
// thread and the agent window thread. Every single insertion - one text, one number, one line
// end - is made under the log's own lock, so two insertions never mix their characters; a line
// built from several insertions may still have the other thread's output between its pieces.
//
// How a line ends is part of the log's format, fixed line by line:
// - `<< Endl`, a line end as an insertion of its own and then a flush, ends the lines that must
//   be in the file at once: the banner and the "Command line : " line, "Command : ", each
//   "Disk space check [i] ..." line, the lines of the launch and its wait ("Launching command
//   line : ", its error lines but the one about memory, "Waiting..."), every line that the
//   agent window's procedure writes (the session may end the process right after it), and the
//   empty line after "Main exit". The other thread's output may come between such a line's
//   text and its line end.
// - A '\n' at the end of the line's last text, not flushed, ends every other line: the rest of
//   the launch script and the path checks, "Disk space check completed successfully",
//   "Message (code n) received in launch wait", "Application launch error - Unable to allocate
//   memory", "Error creating Agent window...", "Main exit", and the agent thread routine's own
//   lines. They reach the file with the next flush or when the log is closed.
// - "Main message loop : " alone has no line end: the line of the message's handler follows it.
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
    // it when missing, and never through a link or a second name (launch/runlogfile.h). On
    // failure the log stays in a failed state and drops every write; `refused`, when given, is
    // set when the name was there but was no file of its own.
    bool Open(const char* path, bool* refused = nullptr);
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
