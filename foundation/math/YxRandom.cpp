#include "foundation/math/YxRandom.h"

#include <atomic>

namespace {

// Draws from several threads keep the generator's state whole; the order
// of their values is then theirs to race for, as with the C runtime's own.
std::atomic<DWORD> g_State{1};

} // namespace

void YxSrand(DWORD iSeed) {
    g_State.store(iSeed, std::memory_order_relaxed);
}

int YxRand() {
    DWORD state = g_State.load(std::memory_order_relaxed);
    DWORD next;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_State.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFF);
}
