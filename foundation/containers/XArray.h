#pragma once
// The engine's growable array of plain elements (integers, floats, pointers,
// ids, vectors, fixed records). Elements are moved and copied as raw bytes;
// storage comes from the global operator new[] so that record types with
// member defaults get them in every new storage.

#include "foundation/YxTypes.h"

#include <cstring>
#include <type_traits>
#include <utility>

// Copies [first, last) to dest, which must not overlap it; returns the bytes copied.
template <class T> inline int XCopyRange(const T *first, const T *last, T *dest) {
    int bytes = static_cast<int>((last - first) * sizeof(T));
    if (first && bytes > 0)
        memcpy(static_cast<void *>(dest), first, bytes);
    return bytes > 0 ? bytes : 0;
}

// Moves [first, last) to dest, which may overlap it.
template <class T> inline void XMoveRange(const T *first, const T *last, T *dest) {
    if (first && last > first)
        memmove(static_cast<void *>(dest), first, (last - first) * sizeof(T));
}

// The first element of [first, last) whose bytes equal value's, or last.
template <class T> inline T *XFindBytes(T *first, T *last, const T &value) {
    for (T *it = first; it != last; ++it)
        if (memcmp(static_cast<const void *>(it), static_cast<const void *>(&value), sizeof(T)) == 0)
            return it;
    return last;
}

// qsort comparison of two ints: negative, 0 or positive as *a is below, equal to or above *b.
int XIntCompare(const void *a, const void *b);

template <class T> class XArray {
    static_assert(std::is_trivially_copyable_v<T>, "XArray moves its elements as bytes: use XClassArray");

public:
    explicit XArray(int n = 0) {
        if (n > 0)
            Reserve(n);
    }
    XArray(const XArray &other) {
        int n = other.Size();
        if (n > 0) {
            m_Begin = new T[n];
            m_End = m_AllocatedEnd = m_Begin + n;
            XCopyRange(other.m_Begin, other.m_End, m_Begin);
        }
    }
    ~XArray() { delete[] m_Begin; }

    XArray &operator=(const XArray &other) {
        if (this == &other)
            return *this;
        int n = other.Size();
        if (Capacity() < n) {
            delete[] m_Begin;
            m_Begin = new T[n];
            m_AllocatedEnd = m_Begin + n;
        }
        XCopyRange(other.m_Begin, other.m_End, m_Begin);
        m_End = m_Begin + n;
        return *this;
    }

    // Appends other; when room lacks, the new storage holds both plus one free slot.
    XArray &operator+=(const XArray &other) {
        int n = other.Size();
        if (n == 0)
            return *this;
        int size = Size();
        if (Capacity() < size + n + 1) {
            T *storage = new T[size + n + 1];
            XCopyRange(m_Begin, m_End, storage);
            XCopyRange(other.m_Begin, other.m_End, storage + size);
            Replace(storage, size + n, size + n + 1);
        } else {
            XCopyRange(other.m_Begin, other.m_Begin + n, m_End);
            m_End += n;
        }
        return *this;
    }

    T *Begin() const { return m_Begin; }
    T *End() const { return m_End; }
    int Size() const { return static_cast<int>(m_End - m_Begin); }
    int Capacity() const { return static_cast<int>(m_AllocatedEnd - m_Begin); }
    T &operator[](int i) { return m_Begin[i]; }
    const T &operator[](int i) const { return m_Begin[i]; }

    // Exactly n elements of room (none for 0), keeping the first min(size, n).
    void Reserve(int n) {
        if (n <= 0) {
            Clear();
            return;
        }
        int kept = Size() < n ? Size() : n;
        T *storage = new T[n];
        XCopyRange(m_Begin, m_Begin + kept, storage);
        Replace(storage, kept, n);
    }

    // Sets the size; new elements keep whatever the storage holds. Never shrinks the storage.
    void Resize(int n) {
        if (Capacity() < n)
            Reserve(n);
        m_End = m_Begin + (n > 0 ? n : 0);
    }

    T *PushBack(const T &value) {
        T copy = value; // value may live in the storage about to be replaced
        if (m_End == m_AllocatedEnd)
            Grow();
        *m_End = copy;
        return m_End++;
    }

    // Inserts before pos, which must lie in [Begin, End]; other positions are ignored.
    void Insert(T *pos, const T &value) {
        if (pos < m_Begin || pos > m_End)
            return;
        T copy = value;
        if (m_End == m_AllocatedEnd) {
            int capacity = Capacity() == 0 ? 2 : 2 * Capacity();
            int before = static_cast<int>(pos - m_Begin);
            T *storage = new T[capacity];
            XCopyRange(m_Begin, pos, storage);
            storage[before] = copy;
            XCopyRange(pos, m_End, storage + before + 1);
            Replace(storage, Size() + 1, capacity);
        } else {
            XMoveRange(pos, m_End, pos + 1);
            *pos = copy;
            ++m_End;
        }
    }
    void PushFront(const T &value) { Insert(m_Begin, value); }

    // Removes the element at pos keeping the order; returns pos (now the next
    // element), or null when pos is not an element of the array.
    T *RemoveAt(T *pos) {
        if (pos < m_Begin || pos >= m_End)
            return nullptr;
        XMoveRange(pos + 1, m_End, pos);
        --m_End;
        return pos;
    }
    BOOL EraseAt(int index) {
        if (index < 0 || index >= Size())
            return FALSE;
        RemoveAt(m_Begin + index);
        return TRUE;
    }

    // The first element whose bytes equal value's, or End.
    T *Find(const T &value) const { return XFindBytes(m_Begin, m_End, value); }
    BOOL IsHere(const T &value) const { return Find(value) != m_End; }
    // Removes the first occurrence; returns its position, or null when absent.
    T *Remove(const T &value) {
        T *it = Find(value);
        return it == m_End ? nullptr : RemoveAt(it);
    }
    BOOL Erase(const T &value) { return Remove(value) != nullptr; }
    int AddIfNotHere(const T &value) {
        if (IsHere(value))
            return 0;
        PushBack(value);
        return 1;
    }

    // The array must not be empty.
    T PopBack() { return *--m_End; }

    // Grows the size by n (doubling the capacity as needed) and returns the first
    // added element; a negative n drops elements from the end, storage untouched.
    T *Expand(int n) {
        if (n < 0) {
            m_End = -n < Size() ? m_End + n : m_Begin;
            return m_End;
        }
        while (Capacity() < Size() + n)
            Reserve(Capacity() == 0 ? 2 : 2 * Capacity());
        T *first = m_End;
        m_End += n;
        return first;
    }

    void Fill(const T &value) {
        for (T *it = m_Begin; it != m_End; ++it)
            *it = value;
    }

    void Clear() {
        delete[] m_Begin;
        m_Begin = m_End = m_AllocatedEnd = nullptr;
    }

    void Swap(XArray &other) {
        std::swap(m_Begin, other.m_Begin);
        std::swap(m_End, other.m_End);
        std::swap(m_AllocatedEnd, other.m_AllocatedEnd);
    }

private:
    // Out of line, so that an append inlined where it is hot stays a few
    // instructions without a stack frame.
    [[gnu::noinline]] void Grow() { Reserve(Size() == 0 ? 2 : 2 * Size()); }
    void Replace(T *storage, int size, int capacity) {
        delete[] m_Begin;
        m_Begin = storage;
        m_End = storage + size;
        m_AllocatedEnd = storage + capacity;
    }

    T *m_Begin = nullptr;
    T *m_End = nullptr;
    T *m_AllocatedEnd = nullptr;
};

class ZMObject;
class YxVector;
class YxVector4;
class Yx2DVector;

typedef XArray<int> XArrayInt;
typedef XArray<float> XArrayFloat;
typedef XArray<YxVector> XArrayVector;
typedef XArray<Yx2DVector> XArrayVector2D;
typedef XArray<YxVector4> XArrayVector4;
typedef XArray<ZMObject *> XObjectPointerArray;
