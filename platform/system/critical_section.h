#pragma once
// Critical sections: locks that their owning thread may take again while
// holding them. Most entries meet no other thread: those cost one atomic
// exchange in and one out, inline, and only a thread that finds the section
// held sleeps on it.

#include <atomic>

namespace sys {

struct CriticalSection {
    enum : int { kFree, kHeld, kContended };
    // Only the owner writes its own mark here, so a thread never reads its
    // own mark while another holds the section.
    std::atomic<const void *> owner{nullptr};
    int depth = 0;
    std::atomic<int> state{kFree};
};

namespace internal {
// Sleeps until the section is taken for the calling thread; iState is what
// the first attempt found.
void WaitForCriticalSection(CriticalSection *cs, int iState);
void WakeCriticalSectionSleeper(CriticalSection *cs);
// Its address marks the thread.
inline thread_local char t_ThreadMark;

inline bool TakeIfOwned(CriticalSection *cs) {
    if (cs->owner.load(std::memory_order_relaxed) != &t_ThreadMark)
        return false;
    ++cs->depth;
    return true;
}

inline void BecomeOwner(CriticalSection *cs) {
    cs->owner.store(&t_ThreadMark, std::memory_order_relaxed);
    cs->depth = 1;
}
} // namespace internal

inline void EnterCriticalSection(CriticalSection *cs) {
    if (internal::TakeIfOwned(cs))
        return;
    int state = CriticalSection::kFree;
    if (!cs->state.compare_exchange_strong(state, CriticalSection::kHeld, std::memory_order_acquire))
        internal::WaitForCriticalSection(cs, state);
    internal::BecomeOwner(cs);
}

inline bool TryEnterCriticalSection(CriticalSection *cs) {
    if (internal::TakeIfOwned(cs))
        return true;
    int state = CriticalSection::kFree;
    if (!cs->state.compare_exchange_strong(state, CriticalSection::kHeld, std::memory_order_acquire))
        return false;
    internal::BecomeOwner(cs);
    return true;
}

inline void LeaveCriticalSection(CriticalSection *cs) {
    if (--cs->depth > 0)
        return;
    cs->owner.store(nullptr, std::memory_order_relaxed);
    if (cs->state.exchange(CriticalSection::kFree, std::memory_order_release) == CriticalSection::kContended)
        internal::WakeCriticalSectionSleeper(cs);
}

} // namespace sys
