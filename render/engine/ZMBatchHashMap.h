#pragma once
// The hash map of the batch tables: a power-of-two number of buckets (16 at
// creation, never fewer than 4), chained entries kept in one store in the
// order they were inserted, which holds three quarters of the bucket count
// before the map is rehashed into twice as many buckets. Emptying keeps the
// buckets and the store, so that a table refilled every frame allocates
// nothing once it has grown. The key type gives its hash with BatchHashOf.

#include <algorithm>
#include <vector>

template <class Key, class Value> class ZMBatchHashMap {
public:
    static constexpr int kInitialBuckets = 16;

    ZMBatchHashMap() { Rehash(kInitialBuckets); }

    int Size() const { return int(m_Entries.size()); }
    bool IsEmpty() const { return m_Entries.empty(); }
    int GetBucketCount() const { return int(m_Buckets.size()); }
    // Entries in insertion order.
    const Key &KeyAt(int iIndex) const { return m_Entries[size_t(iIndex)].key; }
    Value &ValueAt(int iIndex) { return m_Entries[size_t(iIndex)].value; }
    const Value &ValueAt(int iIndex) const { return m_Entries[size_t(iIndex)].value; }

    // Null when the key is not in the map.
    Value *Find(const Key &iKey) {
        for (int e = m_Buckets[BucketOf(iKey)]; e >= 0; e = m_Entries[size_t(e)].next)
            if (m_Entries[size_t(e)].key == iKey)
                return &m_Entries[size_t(e)].value;
        return nullptr;
    }
    // The key must not be in the map yet.
    Value &Insert(const Key &iKey, const Value &iValue) {
        if (Size() >= m_Limit)
            Rehash(2 * GetBucketCount());
        const size_t bucket = BucketOf(iKey);
        m_Entries.push_back({iKey, iValue, m_Buckets[bucket]});
        m_Buckets[bucket] = int(m_Entries.size()) - 1;
        return m_Entries.back().value;
    }
    void Clear() {
        m_Entries.clear();
        std::fill(m_Buckets.begin(), m_Buckets.end(), -1);
    }

private:
    struct Entry {
        Key key;
        Value value;
        int next;
    };

    size_t BucketOf(const Key &iKey) const { return size_t(BatchHashOf(iKey) & (m_Buckets.size() - 1)); }
    void Rehash(int iBuckets) {
        m_Buckets.assign(size_t(iBuckets < 4 ? 4 : iBuckets), -1);
        m_Limit = GetBucketCount() * 3 / 4;
        m_Entries.reserve(size_t(m_Limit));
        for (size_t e = 0; e < m_Entries.size(); ++e) {
            const size_t bucket = BucketOf(m_Entries[e].key);
            m_Entries[e].next = m_Buckets[bucket];
            m_Buckets[bucket] = int(e);
        }
    }

    std::vector<int> m_Buckets;
    std::vector<Entry> m_Entries;
    int m_Limit = 0;
};
