/*
 * Exercises a hash table that keeps its entries packed in a pool and reaches them through a chain
 * per bucket. The typed tests run the same steps for each key kind, with Keys producing the i-th
 * distinct key on demand; the others fix details such as bucket counts, pool order and hash
 * values. Iteration follows the pool, so Values shows insertion order until a removal moves the
 * last entry into the gap. The exact figures rest on the pool holding three quarters as many
 * entries as there are buckets; an insertion into a full pool rehashes.
 */
#include "foundation/containers/XHashTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

template <class Table> std::vector<int> Values(const Table &t) {
    std::vector<int> values;
    for (auto it = t.Begin(); it != t.End(); ++it)
        values.push_back(it->value);
    return values;
}

// Makes the i-th distinct key of each kind the table is used with.
template <class K> struct Keys;
template <> struct Keys<DWORD> {
    // The multiplier is odd, so modulo 2^32 no two values of i give the same key.
    DWORD operator()(int i) { return static_cast<DWORD>(i) * 7919u; }
};
template <> struct Keys<ZMGUID> {
    // Pairs share their first word, so they share a bucket and differ by the second.
    ZMGUID operator()(int i) { return ZMGUID(static_cast<DWORD>(i / 2), static_cast<DWORD>(i)); }
};
template <> struct Keys<const char *> {
    // A deque leaves its strings where they are when it grows at the end, so pointers already
    // stored as table keys stay valid; a vector could move them.
    std::deque<std::string> texts;
    const char *operator()(int i) {
        // A fresh copy each call: the table must compare texts, not pointers.
        texts.push_back("key-" + std::to_string(i));
        return texts.back().c_str();
    }
};
template <> struct Keys<XString> {
    XString operator()(int i) { return XString(("name " + std::to_string(i)).c_str()); }
};

template <class K> class XHashTableKeys : public ::testing::Test {};
typedef ::testing::Types<DWORD, ZMGUID, const char *, XString> KeyKinds;
TYPED_TEST_SUITE(XHashTableKeys, KeyKinds);

} // namespace

TYPED_TEST(XHashTableKeys, ThousandsOfKeysInsertFindRemoveAndWalk) {
    const int n = 5000;
    // Declared before the table so that it is destroyed after it, since C string keys point into
    // it.
    Keys<TypeParam> keys;
    // Starting at 4 buckets forces eleven doublings on the way to 8192, so entries have to survive
    // many rehashes. 4096 buckets would not do, with room for 3072 entries against 5000.
    XHashTable<TypeParam, int> table(4);
    for (int i = 0; i < n; ++i) {
        auto insertion = table.Insert(keys(i), i);
        ASSERT_TRUE(insertion.added) << i;
        EXPECT_EQ(insertion.it->value, i);
    }
    EXPECT_EQ(table.Size(), n);
    EXPECT_EQ(table.GetBucketCount(), 8192);
    EXPECT_EQ(table.GetPoolCapacity(), 6144);
    std::vector<int> inOrder;
    for (int i = 0; i < n; ++i)
        inOrder.push_back(i);
    EXPECT_EQ(Values(table), inOrder);

    for (int i = 0; i < n; ++i) {
        int *value = table.FindPtr(keys(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, i);
        // A second insertion must neither add nor overwrite; a stored -1 would show in the later
        // checks.
        EXPECT_FALSE(table.Insert(keys(i), -1).added);
    }
    EXPECT_EQ(table.FindPtr(keys(n)), nullptr);

    for (int i = 0; i < n; i += 2)
        EXPECT_TRUE(table.Remove(keys(i)));
    EXPECT_FALSE(table.Remove(keys(0)));
    EXPECT_EQ(table.Size(), n / 2);
    for (int i = 0; i < n; ++i) {
        int *value = table.FindPtr(keys(i));
        if (i % 2)
            EXPECT_TRUE(value && *value == i) << i;
        else
            EXPECT_EQ(value, nullptr) << i;
    }

    // Removing while walking visits every remaining entry once.
    std::vector<bool> seen(n, false);
    for (auto it = table.Begin(); it != table.End();) {
        EXPECT_FALSE(seen[it->value]);
        seen[it->value] = true;
        // No increment here: the returned iterator already stands on the entry moved into the gap,
        // or at the end. Advancing it would skip that entry.
        it = table.Remove(it);
    }
    EXPECT_EQ(table.Size(), 0);
    for (int i = 1; i < n; i += 2)
        EXPECT_TRUE(seen[i]);
}

TEST(XHashTable, BucketsAndPoolFollowTheRequestedSize) {
    struct Case {
        // Requests round up to a power of two, at least 4: 17 gives 32 buckets and 24 places.
        int size, buckets, pool;
    } cases[] = {{0, 4, 3}, {1, 4, 3}, {3, 4, 3}, {4, 4, 3}, {16, 16, 12}, {17, 32, 24}};
    for (const Case &c : cases) {
        XHashTable<DWORD, DWORD> table(c.size);
        EXPECT_EQ(table.GetBucketCount(), c.buckets) << c.size;
        EXPECT_EQ(table.GetPoolCapacity(), c.pool) << c.size;
    }
    XHashTable<DWORD, DWORD> table(4);
    for (DWORD k = 0; k < 3; ++k)
        table.Insert(k, k);
    EXPECT_EQ(table.GetBucketCount(), 4);
    table.Insert(3, 3);
    EXPECT_EQ(table.GetBucketCount(), 8);
    EXPECT_EQ(table.GetPoolCapacity(), 6);
    XHashTable<DWORD, DWORD> fresh;
    EXPECT_EQ(fresh.GetMemoryOccupation(TRUE), 168);
    EXPECT_EQ(fresh.GetMemoryOccupation(FALSE), 148);
}

TEST(XHashTable, StringHashes) {
    // 583 is 97 * 5 + 98, from the codes of a and b.
    EXPECT_EQ(YxHashCString("ab"), 583u);
    EXPECT_EQ(YxHashCString(""), 0u);
    EXPECT_EQ(YxHashCString(nullptr), 0u);
    // The byte counts as signed: 0xff is -1 and not 255.
    EXPECT_EQ(YxHashCString("\xff"), 0xFFFFFFFFu);
    EXPECT_EQ(YxHashXString(XString("ab")), 583u);
    EXPECT_EQ(YxHashXString(XString()), 0u);
    EXPECT_EQ(XHashFunHandle<DWORD>()(0x12345), 0x123u);
    // Only the first word counts, which is why the paired keys above collide.
    EXPECT_EQ(XHashFun<ZMGUID>()(ZMGUID(9, 4)), 9u);
}

TEST(XHashTable, InsertKeepsAssignOverwritesIndexAdds) {
    XHashTable<DWORD, int> table;
    auto first = table.Insert(5, 50);
    auto again = table.Insert(5, 99);
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.it, first.it);
    EXPECT_EQ(again.it->value, 50);
    EXPECT_EQ(table.InsertOrAssign(5, 77)->value, 77);
    EXPECT_EQ(table.InsertOrAssign(6, 60)->value, 60);
    // Indexing with an absent key adds it with value 0 and returns a pointer to that value.
    int *added = table[8];
    EXPECT_EQ(*added, 0);
    *table[8] = 3;
    EXPECT_EQ(*table.FindPtr(8), 3);
    EXPECT_EQ(table.Size(), 3);
}

TEST(XHashTable, RemoveMovesTheLastEntryIntoThePlace) {
    XHashTable<DWORD, int> table;
    for (DWORD k = 1; k <= 3; ++k)
        table.Insert(k, static_cast<int>(k));
    // Entry 3 takes the place of 1, giving 3, 2. The iterator stays on that place, and a lookup of
    // 3 must now lead there.
    auto it = table.Remove(table.Begin());
    EXPECT_EQ(it, table.Begin());
    EXPECT_EQ(Values(table), (std::vector<int>{3, 2}));
    EXPECT_EQ(*table.FindPtr(3), 3);
    // Removing the last entry moves nothing and yields End().
    auto last = table.Remove(table.Begin() + 1);
    EXPECT_EQ(last, table.End());
    EXPECT_EQ(Values(table), (std::vector<int>{3}));
    table.Clear();
    auto none = table.Remove(table.Begin());
    EXPECT_EQ(none, table.End());
}

TEST(XHashTable, RemoveWithinOneChain) {
    // 0, 16, 32 and 48 share bucket 0 of a 16-bucket table.
    XHashTable<DWORD, int> table(16);
    for (DWORD k : {0u, 16u, 32u, 48u, 1u})
        table.Insert(k, static_cast<int>(k));
    // The last entry, 1, moves into this gap from another bucket. Removing 0 next moves 48, which
    // hangs in the very chain being changed.
    EXPECT_TRUE(table.Remove(16u));
    EXPECT_TRUE(table.Remove(0u));
    EXPECT_EQ(table.FindPtr(16u), nullptr);
    EXPECT_EQ(table.FindPtr(0u), nullptr);
    for (DWORD k : {32u, 48u, 1u})
        EXPECT_EQ(*table.FindPtr(k), static_cast<int>(k));
}

// A grown table that holds a few entries again, and one that is full, both
// forget every key when cleared and take new ones as an empty table does.
TYPED_TEST(XHashTableKeys, ClearForgetsEveryKeyWhateverTheFill) {
    Keys<TypeParam> keys;
    // 3 leaves a large table almost empty, 5000 skips the removals.
    for (int kept : {3, 5000}) {
        SCOPED_TRACE(kept);
        XHashTable<TypeParam, int> table(4);
        for (int i = 0; i < 5000; ++i)
            table.Insert(keys(i), i);
        for (int i = kept; i < 5000; ++i)
            table.Remove(keys(i));
        table.Clear();
        EXPECT_EQ(table.Size(), 0);
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(table.FindPtr(keys(i)), nullptr) << i;
        table.Insert(keys(1), 7);
        EXPECT_EQ(*table.FindPtr(keys(1)), 7);
        EXPECT_EQ(table.FindPtr(keys(0)), nullptr);
    }
}

TEST(XHashTable, ClearKeepsBucketsAndRoom) {
    XHashTable<DWORD, int> table(4);
    for (DWORD k = 0; k < 10; ++k)
        table.Insert(k, 1);
    int buckets = table.GetBucketCount();
    int room = table.GetPoolCapacity();
    table.Clear();
    EXPECT_EQ(table.Size(), 0);
    EXPECT_EQ(table.GetBucketCount(), buckets);
    EXPECT_EQ(table.GetPoolCapacity(), room);
    for (DWORD k = 0; k < 10; ++k)
        EXPECT_EQ(table.FindPtr(k), nullptr);
}

TEST(XHashTable, CopiesHaveTheirOwnChains) {
    XHashTable<XString, int> table(4);
    for (int i = 0; i < 40; ++i)
        table.Insert(XString(std::to_string(i).c_str()), i);
    // Makes the pool order differ from insertion order, as the last entry fills the gap; copies
    // must reproduce that order.
    table.Remove(XString("7"));
    XHashTable<XString, int> copy(table);
    XHashTable<XString, int> assigned;
    assigned = table;
    assigned = assigned;
    for (const XHashTable<XString, int> *t : {&copy, &assigned}) {
        EXPECT_EQ(t->GetBucketCount(), table.GetBucketCount());
        EXPECT_EQ(Values(*t), Values(table));
        for (int i = 0; i < 40; ++i) {
            int *value = t->FindPtr(XString(std::to_string(i).c_str()));
            if (i == 7) {
                EXPECT_EQ(value, nullptr);
                continue;
            }
            ASSERT_NE(value, nullptr) << i;
            // Values have to lie in the table's own pool. Chains copied with addresses from the
            // source would find the right values in the wrong table.
            EXPECT_GE(reinterpret_cast<void *>(value), reinterpret_cast<void *>(t->Begin()));
            EXPECT_LT(reinterpret_cast<void *>(value), reinterpret_cast<void *>(t->End()));
        }
    }
    *copy.FindPtr(XString("1")) = 100;
    EXPECT_EQ(*table.FindPtr(XString("1")), 1);
}

TEST(XHashTable, RehashKeepsPoolOrderAndNeverLosesEntries) {
    XHashTable<DWORD, int> table(64);
    for (int i = 0; i < 40; ++i)
        table.Insert(static_cast<DWORD>(i * 3), i);
    std::vector<int> before = Values(table);
    // 40 entries do not fit the 3 places of a 4-bucket table, so the bucket count stays at 64.
    table.Rehash(4);
    EXPECT_EQ(table.GetBucketCount(), 64);
    table.Rehash(256);
    EXPECT_EQ(table.GetBucketCount(), 256);
    EXPECT_EQ(Values(table), before);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(*table.FindPtr(static_cast<DWORD>(i * 3)), i);
}

TEST(XHashTable, KeysAndValuesFromTheTableItselfSurviveARehash) {
    XHashTable<XString, XString> table(4);
    table.Insert(XString("a"), XString("first"));
    table.Insert(XString("b"), XString("second"));
    table.Insert(XString("c"), XString("third"));
    auto it = table.Begin();
    // The pool is full: this insertion rehashes while reading the old entry.
    table.InsertOrAssign(it->value, it->key);
    EXPECT_STREQ(table.FindPtr(XString("first"))->CStr(), "a");
    EXPECT_EQ(table.GetBucketCount(), 8);
}

TEST(XHashTable, CStringKeysAreStoredAsPointers) {
    char text[] = "name";
    XHashTable<const char *, int> table;
    table.Insert(text, 1);
    // The table keeps the caller's pointer, so the text must outlive the entry and must not change
    // meanwhile. Lookup still goes by content, so another pointer to the same text finds it.
    EXPECT_EQ(table.Begin()->key, text);
    EXPECT_NE(table.FindPtr("name"), nullptr);
    EXPECT_EQ(table.FindPtr("Name"), nullptr);
    EXPECT_EQ(table.FindPtr(nullptr), nullptr);
}
