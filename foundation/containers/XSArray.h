#pragma once
// A small array of plain elements whose storage always holds exactly its
// content: no spare room, a reallocation on every change. A single element
// no larger than a pointer lies in the array itself, in the pointer's place:
// most arrays of an object's parts hold one (an input, a link) and so take
// no block at all. The array stays two words, movable as bytes.

#include "foundation/containers/XArray.h"

#include <cstring>

template <class T> class XSArray {
    static_assert(std::is_trivially_copyable_v<T>, "XSArray moves its elements as bytes");

public:
    XSArray() = default;
    XSArray(const XSArray &other) { *this = other; }
    ~XSArray() { Release(); }

    XSArray &operator=(const XSArray &other) {
        if (this != &other) {
            const T *from = other.Begin();
            const int n = other.Size();
            Rebuild(n, [&](T *storage) { XCopyRange(from, from + n, storage); });
        }
        return *this;
    }

    T *Begin() const { return Holds(m_Size) ? One() : m_Storage.heap; }
    T *End() const { return Begin() + m_Size; }
    int Size() const { return m_Size; }
    T &operator[](int i) { return Begin()[i]; }
    const T &operator[](int i) const { return Begin()[i]; }

    // Inserts before pos, which must lie in [Begin, End]; other positions are ignored.
    void Insert(T *pos, const T &value) {
        T *begin = Begin();
        T *end = begin + m_Size;
        if (pos < begin || pos > end)
            return;
        const T copy = value; // value may lie in the storage about to be replaced
        const int before = static_cast<int>(pos - begin);
        Rebuild(m_Size + 1, [&](T *storage) {
            XCopyRange(begin, pos, storage);
            storage[before] = copy;
            XCopyRange(pos, end, storage + before + 1);
        });
    }
    void PushBack(const T &value) { Insert(End(), value); }

    // Removes the element at pos; returns the same position in the new storage,
    // or null when pos is not an element of the array.
    T *RemoveAt(T *pos) {
        T *begin = Begin();
        T *end = begin + m_Size;
        if (pos < begin || pos >= end)
            return nullptr;
        const int before = static_cast<int>(pos - begin);
        Rebuild(m_Size - 1, [&](T *storage) {
            XCopyRange(begin, pos, storage);
            XCopyRange(pos + 1, end, storage + before);
        });
        return Begin() + before;
    }

    // Exactly n elements, the first min(size, n) kept.
    void Resize(int n) {
        if (n < 0)
            n = 0;
        if (n == m_Size)
            return;
        const T *begin = Begin();
        const int kept = n < m_Size ? n : m_Size;
        Rebuild(n, [&](T *storage) { XCopyRange(begin, begin + kept, storage); });
    }

    void Fill(const T &value) {
        for (T *it = Begin(), *end = End(); it != end; ++it)
            *it = value;
    }

    T *Find(const T &value) const { return XFindBytes(Begin(), End(), value); }
    BOOL IsHere(const T &value) const { return Find(value) != End(); }
    // Removes the first occurrence: 1 when found, 0 otherwise.
    int Remove(const T &value) {
        T *it = Find(value);
        if (it == End())
            return 0;
        RemoveAt(it);
        return 1;
    }
    int AddIfNotHere(const T &value) {
        if (IsHere(value))
            return 0;
        PushBack(value);
        return 1;
    }

    void Clear() {
        Release();
        m_Storage.heap = nullptr;
        m_Size = 0;
    }

    void Swap(XSArray &other) {
        std::swap(m_Storage, other.m_Storage);
        std::swap(m_Size, other.m_Size);
    }

private:
    static constexpr bool kHoldsOne = sizeof(T) <= sizeof(T *) && alignof(T) <= alignof(T *);
    // Whether a content of n elements lies in the array itself.
    static constexpr bool Holds(int n) { return kHoldsOne && n == 1; }

    T *One() const { return reinterpret_cast<T *>(const_cast<unsigned char *>(m_Storage.one)); }
    void Release() {
        if (!Holds(m_Size))
            delete[] m_Storage.heap;
    }
    // Makes the content n elements, which fill writes to the storage it is
    // handed from the present ones, still in place while it runs (a single
    // element is read from another array or from a block, never from the
    // place it is written to). An element a growth adds holds zeros in the
    // array itself rather than what was there.
    template <class Fill> void Rebuild(int n, Fill fill) {
        T *block = Holds(m_Size) ? nullptr : m_Storage.heap;
        if (Holds(n)) {
            memset(m_Storage.one, 0, sizeof(T));
            fill(One());
        } else {
            T *storage = n > 0 ? new T[n] : nullptr;
            if (storage)
                fill(storage);
            m_Storage.heap = storage;
        }
        delete[] block;
        m_Size = n;
    }

    union Storage {
        T *heap;
        alignas(kHoldsOne ? alignof(T) : 1) unsigned char one[kHoldsOne ? sizeof(T) : 1];
    };
    Storage m_Storage = {nullptr};
    int m_Size = 0;
};
