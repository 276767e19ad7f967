#pragma once
// The growable array for elements with constructors and destructors (strings,
// records holding strings). Every element of the storage is constructed when
// the storage is made and destroyed when it is freed; elements are copied by
// assignment, never by byte moves (and moved when the storage is replaced or
// they shift inside it). The storage keeps its element count in the
// 32-bit word just before the first element.

#include "foundation/YxTypes.h"
#include "foundation/containers/XString.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

template <class T> class XClassArray {
public:
    explicit XClassArray(int n = 0) {
        if (n > 0)
            Replace(Allocate(n), 0, n);
    }
    XClassArray(const XClassArray &other) {
        int n = other.Size();
        if (n > 0) {
            Replace(Allocate(n), n, n);
            AssignRange(other.m_Begin, other.m_End, m_Begin);
        }
    }
    ~XClassArray() { Release(m_Begin); }

    XClassArray &operator=(const XClassArray &other) {
        if (this == &other)
            return *this;
        int n = other.Size();
        if (Capacity() < n)
            Replace(Allocate(n), 0, n);
        AssignRange(other.m_Begin, other.m_End, m_Begin);
        m_End = m_Begin + n;
        return *this;
    }

    T *Begin() const { return m_Begin; }
    T *End() const { return m_End; }
    int Size() const { return static_cast<int>(m_End - m_Begin); }
    int Capacity() const { return static_cast<int>(m_AllocatedEnd - m_Begin); }
    T &operator[](int i) { return m_Begin[i]; }
    const T &operator[](int i) const { return m_Begin[i]; }

    // Exactly n constructed elements of room, the first min(size, n) carried over.
    void Reserve(int n) {
        if (n < 0)
            n = 0;
        int kept = Size() < n ? Size() : n;
        T *storage = Allocate(n);
        std::move(m_Begin, m_Begin + kept, storage);
        Replace(storage, kept, n);
    }

    void Resize(int n) {
        if (n < 0)
            n = 0;
        if (Capacity() < n)
            Reserve(n);
        m_End = m_Begin + n;
    }

    // Inserts before pos, which must lie in [Begin, End]; returns the new End
    // (null when pos was not a position of the array).
    T *Insert(T *pos, const T &value) {
        if (pos < m_Begin || pos > m_End)
            return nullptr;
        if (m_End == m_AllocatedEnd) {
            int capacity = Capacity() == 0 ? 1 : 2 * Capacity();
            int before = static_cast<int>(pos - m_Begin);
            T *storage = Allocate(capacity);
            storage[before] = value; // before the elements move: value may be one of them
            std::move(m_Begin, pos, storage);
            std::move(pos, m_End, storage + before + 1);
            Replace(storage, Size() + 1, capacity);
        } else {
            T copy = value;
            std::move_backward(pos, m_End, m_End + 1);
            *pos = std::move(copy);
            ++m_End;
        }
        return m_End;
    }
    void PushBack(const T &value) {
        if (m_End == m_AllocatedEnd) {
            T copy = value;
            Reserve(Size() == 0 ? 2 : 2 * Size());
            *m_End++ = std::move(copy);
        } else {
            *m_End++ = value;
        }
    }
    void PushFront(const T &value) { Insert(m_Begin, value); }
    // The array must not be empty; the element stays constructed in the storage.
    void PopBack() { --m_End; }

    // Removes the element at pos keeping the order; returns pos, or null when
    // pos is not an element of the array.
    T *RemoveAt(T *pos) {
        if (pos < m_Begin || pos >= m_End)
            return nullptr;
        std::move(pos + 1, m_End, pos);
        --m_End;
        return pos;
    }

    // Index of the first element equal to value, or -1.
    int IndexOf(const T &value) const {
        for (T *it = m_Begin; it != m_End; ++it)
            if (*it == value)
                return static_cast<int>(it - m_Begin);
        return -1;
    }

    void Clear() { Replace(nullptr, 0, 0); }

    void Swap(XClassArray &other) {
        std::swap(m_Begin, other.m_Begin);
        std::swap(m_End, other.m_End);
        std::swap(m_AllocatedEnd, other.m_AllocatedEnd);
    }

    // Assigns [first, last) to dest, front to back when dest lies before the
    // source and back to front otherwise, so overlapping ranges are safe.
    static void AssignRange(const T *first, const T *last, T *dest) {
        if (dest <= first) {
            for (; first < last; ++first, ++dest)
                *dest = *first;
        } else {
            dest += last - first;
            while (last > first)
                *--dest = *--last;
        }
    }

private:
    // The count word sits just before the elements; the header is widened to
    // the element's alignment so that the elements stay aligned.
    static constexpr size_t kHeader = alignof(T) > sizeof(DWORD) ? alignof(T) : sizeof(DWORD);

    static T *Allocate(int n) {
        if (n <= 0)
            return nullptr;
        // As new T[n] does, where the block's size would wrap.
        if (static_cast<size_t>(n) > (SIZE_MAX - kHeader) / sizeof(T))
            throw std::bad_array_new_length();
        char *block = static_cast<char *>(::operator new[](kHeader + n * sizeof(T)));
        T *elements = reinterpret_cast<T *>(block + kHeader);
        reinterpret_cast<DWORD *>(elements)[-1] = static_cast<DWORD>(n);
        for (int i = 0; i < n; ++i)
            new (elements + i) T();
        return elements;
    }
    static void Release(T *elements) {
        if (!elements)
            return;
        DWORD n = reinterpret_cast<DWORD *>(elements)[-1];
        for (DWORD i = 0; i < n; ++i)
            elements[i].~T();
        ::operator delete[](reinterpret_cast<char *>(elements) - kHeader);
    }
    void Replace(T *storage, int size, int capacity) {
        Release(m_Begin);
        m_Begin = storage;
        m_End = storage + size;
        m_AllocatedEnd = storage + capacity;
    }

    T *m_Begin = nullptr;
    T *m_End = nullptr;
    T *m_AllocatedEnd = nullptr;
};

typedef XClassArray<XString> XArrayString;
