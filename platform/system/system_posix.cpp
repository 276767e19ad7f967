#include "platform/system/system.h"

#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace sys {

struct CriticalSection {
    pthread_mutex_t mutex;
};

CriticalSection *CreateCriticalSection() {
    auto *cs = new CriticalSection;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cs->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return cs;
}

void DestroyCriticalSection(CriticalSection *cs) {
    if (!cs)
        return;
    pthread_mutex_destroy(&cs->mutex);
    delete cs;
}

void EnterCriticalSection(CriticalSection *cs) { pthread_mutex_lock(&cs->mutex); }

bool TryEnterCriticalSection(CriticalSection *cs) { return pthread_mutex_trylock(&cs->mutex) == 0; }

void LeaveCriticalSection(CriticalSection *cs) { pthread_mutex_unlock(&cs->mutex); }

// Linux schedules each thread by its own nice value, addressed by thread id.
int RaiseCurrentThreadToTimeCritical() {
    const id_t tid = static_cast<id_t>(gettid());
    errno = 0;
    int previous = getpriority(PRIO_PROCESS, tid);
    if (previous == -1 && errno != 0)
        previous = 0;
    setpriority(PRIO_PROCESS, tid, -20);
    return previous;
}

void RestoreCurrentThreadPriority(int previous) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), previous);
}

} // namespace sys
