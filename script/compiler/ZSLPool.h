#pragma once
// Records of one type carved from 4096-byte chunks and destroyed together:
// the compiler's syntax-tree nodes, variables and expression values, which
// live until the end of a script or of a compilation.

#include "foundation/containers/XArray.h"
#include "foundation/memory/YxFixedSizePool.h"

#include <new>

template <class T> class ZSLPool {
public:
    ZSLPool() : m_Pool(sizeof(T), 4096) {}
    ~ZSLPool() { Clear(); }
    ZSLPool(const ZSLPool &) = delete;
    ZSLPool &operator=(const ZSLPool &) = delete;

    // A default-constructed record; null only when memory for a chunk lacks.
    T *New() {
        void *memory = m_Pool.Allocate();
        if (!memory)
            return nullptr;
        T *record = new (memory) T();
        m_Live.PushBack(record);
        return record;
    }
    // Destroys one record and gives its memory back. Records go mostly in
    // the reverse order they came, so the search starts with the newest.
    void Delete(T *iRecord) {
        for (int i = m_Live.Size() - 1; i >= 0; --i) {
            if (m_Live[i] != iRecord)
                continue;
            iRecord->~T();
            m_Pool.Free(iRecord);
            m_Live.EraseAt(i);
            return;
        }
    }
    // Destroys every record handed out.
    void Clear() {
        for (int i = 0; i < m_Live.Size(); ++i)
            m_Live[i]->~T();
        m_Live.Clear();
        m_Pool.Clear();
    }
    int Size() const { return m_Live.Size(); }

private:
    YxFixedSizePool m_Pool;
    XArray<T *> m_Live;
};
