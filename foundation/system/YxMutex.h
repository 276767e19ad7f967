#pragma once
// The engine's lock: re-entrant for its owning thread, guarding the memory
// manager, the thread and log registries, image conversion and others.

#include "foundation/YxTypes.h"

namespace sys {
struct CriticalSection;
}

class YxMutex {
public:
    YxMutex();
    ~YxMutex();
    YxMutex(const YxMutex &) = delete;
    YxMutex &operator=(const YxMutex &) = delete;

    BOOL Lock();
    BOOL Unlock();

private:
    sys::CriticalSection *m_Section;
};

// Holds a YxMutex for the length of a scope.
class YxMutexLock {
public:
    explicit YxMutexLock(YxMutex &mutex) : m_Mutex(&mutex) { m_Mutex->Lock(); }
    ~YxMutexLock() { m_Mutex->Unlock(); }
    YxMutexLock(const YxMutexLock &) = delete;
    YxMutexLock &operator=(const YxMutexLock &) = delete;

private:
    YxMutex *m_Mutex;
};
