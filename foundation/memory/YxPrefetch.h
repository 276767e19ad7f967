#pragma once
// Asks the processor to start loading memory that will be read soon, so
// that a walk over scattered objects does not wait for each one in turn.
// A hint only: nothing is read, and an address that is not mapped is no
// fault.

#include <cstddef>
#include <cstdint>

constexpr size_t kYxCacheLineSize = 64;

// Every cache line of the iBytes bytes at iAddress (nothing for null).
inline void YxPrefetch(const void *iAddress, size_t iBytes) {
    if (!iAddress)
        return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(iAddress) & ~uintptr_t(kYxCacheLineSize - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(iAddress) + iBytes;
    for (uintptr_t line = first; line < end; line += kYxCacheLineSize)
        __builtin_prefetch(reinterpret_cast<const void *>(line));
}
