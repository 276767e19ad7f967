#include "platform/system/system.h"

#include <pthread.h>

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

} // namespace sys
