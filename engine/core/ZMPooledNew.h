#pragma once
// Small structures that objects make by the thousand (a load makes one or
// more for each object) live in the memory manager's fixed-size pools,
// which give and take an element for a fraction of what the heap costs.

#include "foundation/memory/YxMemoryManager.h"

#include <new>
#include <utility>

// A new T, value-initialised, in a pool element; null when no memory is left.
template <class T, class... Args> T *ZMPooledNew(Args &&...iArgs) {
    static_assert(alignof(T) <= 4, "pool elements lie on 4-byte boundaries only");
    void *block = YxMemoryManager::Instance()->AllocFromPool(sizeof(T));
    return block ? new (block) T(std::forward<Args>(iArgs)...) : nullptr;
}

// Destroys what ZMPooledNew made and gives its element back; null is ignored.
template <class T> void ZMPooledDelete(T *iObject) {
    if (!iObject)
        return;
    iObject->~T();
    YxMemoryManager::Instance()->FreeToPool(sizeof(T), iObject);
}
