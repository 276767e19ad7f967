#pragma once
// A small array of plain elements whose storage always holds exactly its
// content: two pointers, no spare room, a reallocation on every change.

#include "foundation/containers/XArray.h"

template <class T> class XSArray {
    static_assert(std::is_trivially_copyable_v<T>, "XSArray moves its elements as bytes");

public:
    XSArray() = default;
    XSArray(const XSArray &other) { *this = other; }
    ~XSArray() { delete[] m_Begin; }

    XSArray &operator=(const XSArray &other) {
        if (this != &other) {
            T *storage = Allocate(other.Size());
            XCopyRange(other.m_Begin, other.m_End, storage);
            Replace(storage, other.Size());
        }
        return *this;
    }

    T *Begin() const { return m_Begin; }
    T *End() const { return m_End; }
    int Size() const { return static_cast<int>(m_End - m_Begin); }
    T &operator[](int i) { return m_Begin[i]; }
    const T &operator[](int i) const { return m_Begin[i]; }

    // Inserts before pos, which must lie in [Begin, End]; other positions are ignored.
    void Insert(T *pos, const T &value) {
        if (pos < m_Begin || pos > m_End)
            return;
        int before = static_cast<int>(pos - m_Begin);
        T *storage = Allocate(Size() + 1);
        XCopyRange(m_Begin, pos, storage);
        storage[before] = value;
        XCopyRange(pos, m_End, storage + before + 1);
        Replace(storage, Size() + 1);
    }
    void PushBack(const T &value) { Insert(m_End, value); }

    // Removes the element at pos; returns the same position in the new storage,
    // or null when pos is not an element of the array.
    T *RemoveAt(T *pos) {
        if (pos < m_Begin || pos >= m_End)
            return nullptr;
        int before = static_cast<int>(pos - m_Begin);
        T *storage = Allocate(Size() - 1);
        XCopyRange(m_Begin, pos, storage);
        XCopyRange(pos + 1, m_End, storage + before);
        Replace(storage, Size() - 1);
        return m_Begin + before;
    }

    // Exactly n elements, the first min(size, n) kept.
    void Resize(int n) {
        if (n < 0)
            n = 0;
        if (n == Size())
            return;
        T *storage = Allocate(n);
        XCopyRange(m_Begin, m_Begin + (n < Size() ? n : Size()), storage);
        Replace(storage, n);
    }

    void Fill(const T &value) {
        for (T *it = m_Begin; it != m_End; ++it)
            *it = value;
    }

    T *Find(const T &value) const { return XFindBytes(m_Begin, m_End, value); }
    BOOL IsHere(const T &value) const { return Find(value) != m_End; }
    // Removes the first occurrence: 1 when found, 0 otherwise.
    int Remove(const T &value) {
        T *it = Find(value);
        if (it == m_End)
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

    void Clear() { Replace(nullptr, 0); }

    void Swap(XSArray &other) {
        std::swap(m_Begin, other.m_Begin);
        std::swap(m_End, other.m_End);
    }

private:
    static T *Allocate(int n) { return n > 0 ? new T[n] : nullptr; }
    void Replace(T *storage, int size) {
        delete[] m_Begin;
        m_Begin = storage;
        m_End = storage + size;
    }

    T *m_Begin = nullptr;
    T *m_End = nullptr;
};
