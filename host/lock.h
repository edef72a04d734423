// A plain mutual-exclusion lock for the two threads of the utility: a critical section on
// Windows (the win32 mingw runtime has no std::mutex), a pthread mutex natively.
#ifndef HOST_LOCK_H
#define HOST_LOCK_H

#ifdef _WIN32
#include "host/windows_include.h"
#else
#include <pthread.h>
#endif

class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    void Acquire();
    void Release();

private:
#ifdef _WIN32
    CRITICAL_SECTION section_;
#else
    pthread_mutex_t mutex_;
#endif
};

class LockGuard {
public:
    explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Acquire(); }
    ~LockGuard() { lock_.Release(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& lock_;
};

#endif
