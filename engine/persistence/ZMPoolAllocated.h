#pragma once
// Chunks, their readers and writers and data streams, and the small parts
// of loaded objects (bitmap slots, mesh material groups) are made and
// dropped by the thousand during a load: they live in the memory manager's
// fixed-size pools. Deriving from this base gives a class (and its derived
// classes, through their virtual destructors) that allocation.

#include "foundation/memory/YxMemoryManager.h"

#include <new>
#include <type_traits>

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

// Deletes many pool-allocated objects of one class, as delete does, giving
// their blocks back a batch at a time under one hold of the pool's lock
// instead of one by one. The last batch goes when the scope ends. T has no
// derived classes whose sizes differ; an object of a class that says how
// large its block is (BlockSize) goes by delete when that is not T's size.
template <class T> class ZMPoolBatchDelete {
    static_assert(std::is_base_of_v<ZMPoolAllocated, T> && (!std::is_polymorphic_v<T> || std::is_final_v<T>),
                  "objects of derived classes have sizes of their own");

public:
    ZMPoolBatchDelete() = default;
    ~ZMPoolBatchDelete() { Release(); }
    ZMPoolBatchDelete(const ZMPoolBatchDelete &) = delete;
    ZMPoolBatchDelete &operator=(const ZMPoolBatchDelete &) = delete;

    // Null is ignored.
    void Delete(T *iObject) {
        if (!iObject)
            return;
        if constexpr (requires { iObject->BlockSize(); }) {
            if (iObject->BlockSize() != sizeof(T)) {
                delete iObject;
                return;
            }
        }
        iObject->~T();
        m_Blocks[m_Held++] = iObject;
        if (m_Held == kBatch)
            Release();
    }

private:
    static constexpr int kBatch = 256;

    void Release() {
        YxMemoryManager::Instance()->FreeToPool(sizeof(T), m_Blocks, m_Held);
        m_Held = 0;
    }

    void *m_Blocks[kBatch];
    int m_Held = 0;
};
