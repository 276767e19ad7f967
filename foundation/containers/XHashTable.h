#pragma once
// Chained hash table for the engine's registries. Entries live in one
// contiguous pool (walked as an array, in insertion order while nothing is
// removed); buckets hold the heads of chains that point into the pool.
// The pool holds bucket count x 0.75 entries, and the table doubles its
// buckets when an insertion finds the pool full. Pointers to entries and
// values stay valid until that rehash or the next removal.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XSArray.h"
#include "foundation/containers/XString.h"
#include "foundation/containers/XUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// h = h x 5 + c over the characters, each taken as a signed 8-bit value.
DWORD YxHashCString(const char *iText);
DWORD YxHashXString(const XBaseString &iText);

// Integer, enum and pointer keys hash to themselves.
template <class K> struct XHashFun {
    DWORD operator()(const K &iKey) const {
        if constexpr (std::is_pointer_v<K>)
            return static_cast<DWORD>(reinterpret_cast<uintptr_t>(iKey));
        else
            return static_cast<DWORD>(iKey);
    }
};
template <> struct XHashFun<ZMGUID> {
    DWORD operator()(const ZMGUID &iKey) const { return iKey.d1; }
};
template <> struct XHashFun<const char *> {
    DWORD operator()(const char *iKey) const { return YxHashCString(iKey); }
};
template <> struct XHashFun<char *> {
    DWORD operator()(const char *iKey) const { return YxHashCString(iKey); }
};
template <> struct XHashFun<XString> {
    DWORD operator()(const XString &iKey) const { return YxHashXString(iKey); }
};

// For keys whose low 8 bits barely vary, such as thread handles.
template <class K> struct XHashFunHandle {
    DWORD operator()(const K &iKey) const { return XHashFun<K>()(iKey) >> 8; }
};

// Raw words for integers, pointers and GUIDs; case-sensitive text for strings.
template <class K> struct XEqual {
    bool operator()(const K &a, const K &b) const { return a == b; }
};
template <> struct XEqual<const char *> {
    bool operator()(const char *a, const char *b) const { return a == b || (a && b && strcmp(a, b) == 0); }
};
template <> struct XEqual<char *> {
    bool operator()(const char *a, const char *b) const { return XEqual<const char *>()(a, b); }
};
template <> struct XEqual<XString> {
    bool operator()(const XString &a, const XString &b) const { return a.Compare(b) == 0; }
};

template <class K, class T> struct XHashTableEntry {
    K key;
    T value;
    XHashTableEntry *next;
};

template <class K, class T, class H = XHashFun<K>, class Eq = XEqual<K>> class XHashTable {
public:
    typedef XHashTableEntry<K, T> Entry;
    // A position in the pool; End() is the pool's end.
    typedef Entry *Iterator;
    struct Insertion {
        Iterator it;
        BOOL added;
    };

    // Buckets: the power of two reached from iSize, at least 4.
    explicit XHashTable(int iSize = 16) {
        int buckets = Near2Power(iSize) < 4 ? 4 : Near2Power(iSize);
        m_Buckets.Resize(buckets);
        m_Buckets.Fill(nullptr);
        m_Pool.Reserve(PoolCapacity(buckets));
    }
    XHashTable(const XHashTable &iOther) { *this = iOther; }

    // The copy has the same buckets, chains and pool order as the original.
    XHashTable &operator=(const XHashTable &iOther) {
        if (this == &iOther)
            return *this;
        m_Buckets.Resize(iOther.m_Buckets.Size());
        m_Buckets.Fill(nullptr);
        m_Pool.Resize(0);
        m_Pool.Reserve(iOther.m_Pool.Capacity());
        m_Pool = iOther.m_Pool;
        for (int b = 0; b < m_Buckets.Size(); ++b)
            m_Buckets[b] = Rebase(iOther.m_Buckets[b], iOther.Begin());
        for (Entry *e = Begin(); e != End(); ++e)
            e->next = Rebase(e->next, iOther.Begin());
        return *this;
    }

    Iterator Begin() const { return m_Pool.Begin(); }
    Iterator End() const { return m_Pool.End(); }
    int Size() const { return m_Pool.Size(); }
    int GetBucketCount() const { return m_Buckets.Size(); }
    // The number of entries the pool holds before the next insertion rehashes.
    int GetPoolCapacity() const { return m_Pool.Capacity(); }

    Iterator Find(const K &iKey) const {
        for (Entry *e = m_Buckets[Index(iKey, m_Buckets.Size())]; e; e = e->next)
            if (Eq()(e->key, iKey))
                return e;
        return End();
    }
    T *FindPtr(const K &iKey) const {
        Iterator it = Find(iKey);
        return it == End() ? nullptr : &it->value;
    }

    // A present key keeps its value and comes back with added FALSE.
    Insertion Insert(const K &iKey, const T &iValue) {
        Iterator it = Find(iKey);
        if (it != End())
            return {it, FALSE};
        return {Add(iKey, iValue), TRUE};
    }
    Iterator InsertOrAssign(const K &iKey, const T &iValue) {
        Insertion insertion = Insert(iKey, iValue);
        if (!insertion.added)
            insertion.it->value = iValue;
        return insertion.it;
    }
    // The value of the key, added as zero when absent.
    T *operator[](const K &iKey) { return &Insert(iKey, T()).it->value; }

    // Unlinks the entry and moves the pool's last entry into its place;
    // returns the same position (now the moved entry, or End).
    Iterator Remove(Iterator iIt) {
        if (Size() == 0 || iIt < Begin() || iIt >= End())
            return End();
        *LinkTo(iIt) = iIt->next;
        Entry *last = End() - 1;
        if (iIt != last) {
            *LinkTo(last) = iIt;
            *iIt = std::move(*last);
        }
        m_Pool.Resize(Size() - 1);
        return iIt;
    }
    BOOL Remove(const K &iKey) {
        Iterator it = Find(iKey);
        if (it == End())
            return FALSE;
        Remove(it);
        return TRUE;
    }

    // Rebuilds the table with iBuckets buckets (raised to a power of two that
    // holds every entry), keeping the pool order.
    void Rehash(int iBuckets) {
        int buckets = Near2Power(iBuckets) < 4 ? 4 : Near2Power(iBuckets);
        while (PoolCapacity(buckets) < Size())
            buckets *= 2;
        Pool pool(PoolCapacity(buckets));
        pool.Resize(Size());
        std::move(Begin(), End(), pool.Begin());
        XSArray<Entry *> heads;
        heads.Resize(buckets);
        heads.Fill(nullptr);
        for (int b = 0; b < m_Buckets.Size(); ++b)
            for (Entry *e = m_Buckets[b]; e; e = e->next) {
                Entry *copy = pool.Begin() + (e - Begin());
                Entry *&head = heads[Index(copy->key, buckets)];
                copy->next = head;
                head = copy;
            }
        m_Pool.Swap(pool);
        m_Buckets.Swap(heads);
    }

    // Empties the table, keeping its buckets and pool room.
    void Clear() {
        // A table that grew once and holds a few entries again clears only
        // their buckets: emptying it stays proportional to its entries. Only
        // number keys are hashed again: a text key may point at freed text.
        constexpr bool kNumberKeys = std::is_arithmetic_v<K> || std::is_enum_v<K>;
        if (kNumberKeys && Size() * 8 < m_Buckets.Size()) {
            for (Entry *e = Begin(); e != End(); ++e)
                m_Buckets[Index(e->key, m_Buckets.Size())] = nullptr;
        } else {
            m_Buckets.Fill(nullptr);
        }
        m_Pool.Resize(0);
    }

    int GetMemoryOccupation(BOOL iAddStatic) const {
        return static_cast<int>(sizeof(Entry)) * m_Pool.Capacity() + 4 + (iAddStatic ? 20 : 0);
    }

private:
    // Entries holding strings are copied by assignment, plain ones as bytes.
    typedef std::conditional_t<std::is_trivially_copyable_v<Entry>, XArray<Entry>, XClassArray<Entry>> Pool;

    static int PoolCapacity(int iBuckets) { return iBuckets * 3 / 4; }
    // The hash's high bits are folded into the low ones before masking:
    // pointers (multiples of 16) and the string hash, whose low bits come
    // from the last characters only, would otherwise crowd a few buckets.
    static int Index(const K &iKey, int iBuckets) {
        DWORD h = H()(iKey);
        h ^= (h >> 16) ^ (h >> 7) ^ (h >> 4);
        return static_cast<int>(h & (iBuckets - 1));
    }

    Entry *Rebase(Entry *iEntry, Entry *iOldBegin) const {
        return iEntry ? Begin() + (iEntry - iOldBegin) : nullptr;
    }

    // The bucket head or next field that points at the entry.
    Entry **LinkTo(Entry *iEntry) {
        Entry **link = &m_Buckets[Index(iEntry->key, m_Buckets.Size())];
        while (*link != iEntry)
            link = &(*link)->next;
        return link;
    }

    Iterator Add(const K &iKey, const T &iValue) {
        if (Size() < m_Pool.Capacity())
            return Append(iKey, iValue);
        // The key or value may live in the pool that the rehash replaces.
        K key(iKey);
        T value(iValue);
        Rehash(2 * m_Buckets.Size());
        return Append(key, value);
    }
    Iterator Append(const K &iKey, const T &iValue) {
        m_Pool.Resize(Size() + 1);
        Entry *entry = End() - 1;
        Entry *&head = m_Buckets[Index(iKey, m_Buckets.Size())];
        entry->key = iKey;
        entry->value = iValue;
        entry->next = head;
        head = entry;
        return entry;
    }

    XSArray<Entry *> m_Buckets;
    Pool m_Pool;
};
