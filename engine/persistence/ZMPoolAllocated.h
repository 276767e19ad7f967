#pragma once
// Chunks, their readers and writers and data streams are small objects made
// and dropped by the thousand during a load: they live in the memory
// manager's fixed-size pools. Deriving from this base gives a class (and its
// derived classes, through their virtual destructors) that allocation.

#include "foundation/memory/YxMemoryManager.h"

#include <new>

struct ZMPoolAllocated {
    static void *operator new(size_t iSize) {
        if (void *block = YxMemoryManager::Instance()->AllocFromPool(iSize))
            return block;
        throw std::bad_alloc();
    }
    static void operator delete(void *iBlock, size_t iSize) {
        YxMemoryManager::Instance()->FreeToPool(iSize, iBlock);
    }
};
