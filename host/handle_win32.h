// One owner for every kernel handle of the program (threads, processes): it closes in its
// destructor, cannot be copied, and gives the handle up with Detach when another owner takes it.
#ifndef HOST_HANDLE_WIN32_H
#define HOST_HANDLE_WIN32_H

#include "host/windows_include.h"

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // Closes the handle held before, then holds the new one.
    void Attach(HANDLE handle) {
        Close();
        handle_ = handle;
    }
    // Gives the handle up without closing it.
    HANDLE Detach() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void Close() {
        if (handle_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = nullptr;
    }
    HANDLE Get() const { return handle_; }
    bool IsSet() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_ = nullptr;
};

#endif
