#pragma once
// Asks the processor to start loading memory that will be read soon, so
// that a walk over scattered objects does not wait for each one in turn.
// A hint only: nothing is read, and an address that is not mapped is no
// fault.

#include <cstddef>

constexpr size_t kYxCacheLineSize = 64;

// One line's request. A volatile statement, not the compiler's prefetch
// builtin: the compiler takes a function that does nothing but such
// builtins for one without effect, and drops its calls with the loads.
inline void YxPrefetchLine(const char *iAddress) {
    asm volatile("prefetcht0 %0" : : "m"(*iAddress));
}

// Every cache line of the kBytes bytes at iAddress (nothing for null): one
// request per line's width and one for the last byte, whatever the
// alignment.
template <size_t kBytes> inline void YxPrefetch(const void *iAddress) {
    static_assert(kBytes > 0);
    if (!iAddress)
        return;
    const char *bytes = static_cast<const char *>(iAddress);
#pragma GCC unroll 16
    for (size_t offset = 0; offset < kBytes; offset += kYxCacheLineSize)
        YxPrefetchLine(bytes + offset);
    YxPrefetchLine(bytes + kBytes - 1);
}

// The same for the bytes from iBegin to just before iEnd, known only at run
// time; nothing for an empty range.
inline void YxPrefetchRange(const void *iBegin, const void *iEnd) {
    const char *begin = static_cast<const char *>(iBegin), *end = static_cast<const char *>(iEnd);
    if (begin >= end)
        return;
    for (const char *line = begin; line < end; line += kYxCacheLineSize)
        YxPrefetchLine(line);
    YxPrefetchLine(end - 1);
}
