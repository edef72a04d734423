/*
 * Each build maps the four operations onto its own primitive. Every Release must follow an Acquire
 * by the same thread.
 */
#include "host/lock.h"

#ifdef _WIN32
Lock::Lock() { InitializeCriticalSection(&section_); }
Lock::~Lock() { DeleteCriticalSection(&section_); }
void Lock::Acquire() { EnterCriticalSection(&section_); }
void Lock::Release() { LeaveCriticalSection(&section_); }
#else
Lock::Lock() { pthread_mutex_init(&mutex_, nullptr); }
Lock::~Lock() { pthread_mutex_destroy(&mutex_); }
void Lock::Acquire() { pthread_mutex_lock(&mutex_); }
void Lock::Release() { pthread_mutex_unlock(&mutex_); }
#endif
