/*
 * Pins down how the XArray, XSArray and XClassArray containers behave, down to exact capacities
 * and what returned pointers refer to. The helpers build an array from a list and copy its
 * contents out into a vector, so that contents are compared whole and in order. A storage pointer
 * saved before an operation and compared afterwards shows whether the elements moved to a new
 * block. The tests are independent of each other; the only state kept outside them is the counter
 * in Counted, which has to return to zero.
 */
#include "foundation/containers/XArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XSArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

template <class A> std::vector<int> Items(const A &a) {
    return std::vector<int>(a.Begin(), a.End());
}

// With capacity 0 the storage grows by PushBack, so three values end in four slots. Passing a
// capacity equal to the count gives a full array, which the growth tests need.
XArrayInt Make(std::initializer_list<int> values, int capacity = 0) {
    XArrayInt a(capacity);
    for (int v : values)
        a.PushBack(v);
    return a;
}

std::vector<std::string> Texts(const XArrayString &a) {
    std::vector<std::string> texts;
    for (const XString *s = a.Begin(); s != a.End(); ++s)
        texts.push_back(s->CStr());
    return texts;
}

} // namespace

TEST(XArray, PushBackDoublesFromTwo) {
    XArrayInt a;
    EXPECT_EQ(a.Begin(), nullptr);
    std::vector<int> capacities;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(*a.PushBack(i), i);
        capacities.push_back(a.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{2, 2, 4, 4, 8}));
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(XArray, ReserveAndResizeAllocateExactly) {
    XArrayInt a = Make({1, 2, 3});
    // Reserve sets the capacity even below the size and drops the elements beyond it; Resize to a
    // smaller size keeps the capacity.
    a.Reserve(1);
    EXPECT_EQ(Items(a), (std::vector<int>{1}));
    EXPECT_EQ(a.Capacity(), 1);
    a.Reserve(5);
    EXPECT_EQ(a.Capacity(), 5);
    a.Resize(3);
    EXPECT_EQ(a.Size(), 3);
    EXPECT_EQ(a[0], 1);
    int *storage = a.Begin();
    a.Resize(0);
    EXPECT_EQ(a.Begin(), storage);
    EXPECT_EQ(a.Capacity(), 5);
    a.Reserve(0);
    EXPECT_EQ(a.Begin(), nullptr);
    EXPECT_EQ(a.Capacity(), 0);
}

TEST(XArray, AppendingAnArrayLeavesOneFreeSlotWhenItGrows) {
    XArrayInt full = Make({1, 2, 3}, 3);
    // Three elements and two more need 5 slots; the expected 6 is that sum plus one.
    full += Make({4, 5});
    EXPECT_EQ(full.Capacity(), 6);
    EXPECT_EQ(Items(full), (std::vector<int>{1, 2, 3, 4, 5}));
    // The sixth element would fit the six slots, yet 7 are expected: the append grows as soon as
    // the sum reaches the capacity, not only when it passes it.
    full += Make({6});
    EXPECT_EQ(full.Capacity(), 7);
    // Source and destination are the same array, so the append has to cope with its source growing
    // and moving; the six elements must be added exactly once.
    full += full;
    EXPECT_EQ(Items(full), (std::vector<int>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
    full += XArrayInt();
    EXPECT_EQ(full.Size(), 12);

    XArrayInt roomy = Make({1, 2}, 10);
    int *storage = roomy.Begin();
    roomy += Make({3, 4, 5});
    EXPECT_EQ(roomy.Begin(), storage);
    EXPECT_EQ(roomy.Capacity(), 10);
    EXPECT_EQ(Items(roomy), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(XArray, InsertAndRemoveKeepOrder) {
    XArrayInt a = Make({1, 2, 3, 4}, 4);
    a.Insert(a.Begin() + 2, 9);
    EXPECT_EQ(a.Capacity(), 8);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 9, 3, 4}));
    a.Insert(a.End(), 5);
    a.PushFront(0);
    // End() itself is a valid place to insert, one past it is not: the 77 is dropped without a
    // change.
    a.Insert(a.End() + 1, 77);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 9, 3, 4, 5}));

    EXPECT_EQ(a.RemoveAt(a.End()), nullptr);
    // The returned pointer is to the element that moved into the gap, here the 3 after the removed
    // 9.
    int *next = a.RemoveAt(a.Begin() + 3);
    EXPECT_EQ(*next, 3);
    EXPECT_TRUE(a.EraseAt(0));
    EXPECT_FALSE(a.EraseAt(6));
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(a.PopBack(), 5);
    EXPECT_EQ(a.Size(), 4);
}

TEST(XArray, AnElementOfTheArrayMayBeAddedToIt) {
    XArrayInt full = Make({7, 8}, 2);
    // The array is full, so adding reallocates while the argument still refers to the old block.
    full.PushBack(full[0]);
    // No growth this time, but the shift moves 7 into slot 1, so reading the argument after the
    // shift would insert 7 in place of 8.
    full.Insert(full.Begin(), full[1]);
    EXPECT_EQ(Items(full), (std::vector<int>{8, 7, 8, 7}));
    XArrayInt roomy = Make({1, 2, 3}, 8);
    roomy.Insert(roomy.Begin(), roomy[2]);
    EXPECT_EQ(Items(roomy), (std::vector<int>{3, 1, 2, 3}));
}

TEST(XArray, SearchesCompareRawValues) {
    XArrayInt a = Make({4, 5, 4});
    EXPECT_EQ(a.Find(4), a.Begin());
    EXPECT_EQ(a.Find(6), a.End());
    EXPECT_TRUE(a.IsHere(5));
    EXPECT_EQ(a.AddIfNotHere(5), 0);
    EXPECT_EQ(a.AddIfNotHere(6), 1);
    // Only the first 4 goes, and the 5 takes its place at Begin().
    EXPECT_EQ(a.Remove(4), a.Begin());
    EXPECT_EQ(a.Remove(9), nullptr);
    EXPECT_TRUE(a.Erase(6));
    EXPECT_FALSE(a.Erase(6));
    EXPECT_EQ(Items(a), (std::vector<int>{5, 4}));

    // Record has no operator==, so the search has to work without one. An int and two shorts leave
    // no padding, whose unspecified bytes could make equal records differ in a raw comparison.
    struct Record {
        int a;
        short b;
        short c;
    };
    XArray<Record> records;
    records.PushBack({1, 2, 3});
    EXPECT_TRUE(records.IsHere({1, 2, 3}));
    EXPECT_FALSE(records.IsHere({1, 2, 4}));
}

TEST(XArray, ExpandFillAndCopies) {
    XArrayInt a;
    // Expand returns the first added element and leaves 4 slots for three elements, where
    // Reserve(3) would give 3.
    int *added = a.Expand(3);
    EXPECT_EQ(added, a.Begin());
    EXPECT_EQ(a.Size(), 3);
    EXPECT_EQ(a.Capacity(), 4);
    a.Fill(6);
    EXPECT_EQ(Items(a), (std::vector<int>{6, 6, 6}));
    a.Expand(-2);
    EXPECT_EQ(a.Size(), 1);
    EXPECT_EQ(a.Capacity(), 4);
    a.Expand(-5);
    EXPECT_EQ(a.Size(), 0);

    XArrayInt source = Make({1, 2, 3});
    // source has 4 slots after its pushes; the copy takes only as many as there are elements.
    XArrayInt copy(source);
    EXPECT_EQ(copy.Capacity(), 3);
    XArrayInt roomy(10);
    int *storage = roomy.Begin();
    // Assignment reuses a block that is large enough and otherwise allocates the exact count, as
    // small shows.
    roomy = source;
    EXPECT_EQ(roomy.Begin(), storage);
    EXPECT_EQ(Items(roomy), (std::vector<int>{1, 2, 3}));
    XArrayInt small(1);
    small = source;
    EXPECT_EQ(small.Capacity(), 3);
    small.Clear();
    EXPECT_EQ(small.Begin(), nullptr);
    EXPECT_EQ(small.End(), nullptr);
}

TEST(XArray, IntCompareSortsExtremes) {
    // The extremes catch a comparison by subtraction: 3 - INT_MIN overflows and could give the
    // wrong sign.
    int values[] = {3, INT_MIN, INT_MAX, -1, 0};
    qsort(values, 5, sizeof(int), XIntCompare);
    EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{INT_MIN, -1, 0, 3, INT_MAX}));
}

TEST(XSArray, ReallocatesToTheExactCount) {
    XSArray<int> a;
    a.PushBack(1);
    a.PushBack(3);
    a.Insert(a.Begin() + 1, 2);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3}));
    int *next = a.RemoveAt(a.Begin() + 1);
    EXPECT_EQ(*next, 3);
    int *last = a.RemoveAt(a.Begin() + 1);
    EXPECT_EQ(last, a.End());
    EXPECT_EQ(a.RemoveAt(a.End()), nullptr);
    EXPECT_EQ(a.AddIfNotHere(1), 0);
    EXPECT_EQ(a.AddIfNotHere(4), 1);
    EXPECT_EQ(a.Remove(1), 1);
    EXPECT_EQ(a.Remove(1), 0);
    EXPECT_EQ(Items(a), (std::vector<int>{4}));
    EXPECT_EQ(a.Remove(4), 1);
    EXPECT_EQ(a.Begin(), nullptr);

    a.Resize(3);
    a.Fill(0);
    a[1] = 5;
    XSArray<int> copy(a);
    copy.Resize(2);
    EXPECT_EQ(Items(copy), (std::vector<int>{0, 5}));
    EXPECT_TRUE(a.IsHere(5));
    a.Clear();
    EXPECT_EQ(a.Size(), 0);
}

// A single element lies in the array itself: every way into and out of that
// form keeps the elements and their order, and copies stay apart.
TEST(XSArray, OneElementAndMoreKeepTheirContentAcrossEveryChange) {
    // Each case fills an array with start, runs change on it and compares the result with
    // expected.
    struct Case {
        std::vector<int> start;
        std::function<void(XSArray<int> &)> change;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {{}, [](XSArray<int> &a) { a.PushBack(7); }, {7}},
        {{7}, [](XSArray<int> &a) { a.PushBack(8); }, {7, 8}},
        {{7}, [](XSArray<int> &a) { a.Insert(a.Begin(), 6); }, {6, 7}},
        {{7}, [](XSArray<int> &a) { a.Insert(a.Begin(), a[0]); }, {7, 7}},
        {{7, 8}, [](XSArray<int> &a) { a.RemoveAt(a.Begin()); }, {8}},
        {{7, 8}, [](XSArray<int> &a) { a.RemoveAt(a.Begin() + 1); }, {7}},
        {{7}, [](XSArray<int> &a) { a.RemoveAt(a.Begin()); }, {}},
        {{7, 8, 9}, [](XSArray<int> &a) { a.Resize(1); }, {7}},
        {{7}, [](XSArray<int> &a) { a.Resize(0); }, {}},
        {{7},
         [](XSArray<int> &a) {
             a.Resize(3);
             a[1] = a[2] = 1;
         },
         {7, 1, 1}},
        {{7}, [](XSArray<int> &a) { a.Fill(4); }, {4}},
        {{7, 8}, [](XSArray<int> &a) { a.Remove(7); }, {8}},
        {{7}, [](XSArray<int> &a) { a.AddIfNotHere(7); }, {7}},
        {{7}, [](XSArray<int> &a) { a.Clear(); }, {}},
        {{7}, [](XSArray<int> &a) { a = a; }, {7}},
        {{7, 8},
         [](XSArray<int> &a) {
             XSArray<int> one;
             one.PushBack(5);
             // The write to one after the assignment would show up in a if the two shared the
             // element.
             a = one;
             one[0] = 6;
         },
         {5}},
        {{7},
         [](XSArray<int> &a) {
             XSArray<int> two;
             two.PushBack(1);
             two.PushBack(2);
             a = two;
             two[0] = 9;
         },
         {1, 2}},
        {{7},
         [](XSArray<int> &a) {
             XSArray<int> two;
             two.PushBack(1);
             two.PushBack(2);
             a.Swap(two);
             EXPECT_EQ(Items(two), std::vector<int>{7});
         },
         {1, 2}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        XSArray<int> a;
        for (int value : cases[c].start)
            a.PushBack(value);
        // Taken before the change, so that a block shared with a would show up in it.
        XSArray<int> before(a);
        cases[c].change(a);
        EXPECT_EQ(Items(a), cases[c].expected) << "case " << c;
        EXPECT_EQ(a.Size(), int(cases[c].expected.size())) << "case " << c;
        // Begin() must be null exactly when the array is empty, so a single element stored in
        // place still needs a real address.
        EXPECT_EQ(a.Begin() == nullptr, cases[c].expected.empty()) << "case " << c;
        EXPECT_EQ(Items(before), cases[c].start) << "the copy stays apart, case " << c;
    }
}

// Elements larger than a pointer take a block even alone.
TEST(XSArray, ElementsLargerThanAPointerStillKeepTheirContent) {
    // Two ints make 8 bytes, twice the size of a 32-bit pointer.
    struct Pair {
        int a, b;
    };
    XSArray<Pair> pairs;
    pairs.PushBack({1, 2});
    XSArray<Pair> copy(pairs);
    copy[0].b = 5;
    pairs.PushBack({3, 4});
    pairs.RemoveAt(pairs.Begin());
    ASSERT_EQ(pairs.Size(), 1);
    EXPECT_EQ(pairs[0].a, 3);
    EXPECT_EQ(pairs[0].b, 4);
    EXPECT_EQ(copy[0].a, 1);
    EXPECT_EQ(copy[0].b, 5);
}

TEST(XClassArray, GrowthDiffersForInsertAndPushBack) {
    XArrayString inserted;
    // Insert doubles from one, giving 1, 2, 4, whereas PushBack starts at two.
    inserted.Insert(inserted.Begin(), XString("b"));
    EXPECT_EQ(inserted.Capacity(), 1);
    // Insert returns the new End(), not the place of the inserted element; null means the position
    // was refused.
    XString *end = inserted.Insert(inserted.Begin(), XString("a"));
    EXPECT_EQ(end, inserted.End());
    EXPECT_EQ(inserted.Capacity(), 2);
    inserted.Insert(inserted.End(), XString("c"));
    EXPECT_EQ(inserted.Capacity(), 4);
    EXPECT_EQ(Texts(inserted), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(inserted.Insert(inserted.End() + 1, XString("x")), nullptr);

    XArrayString pushed;
    pushed.PushBack(XString("a"));
    EXPECT_EQ(pushed.Capacity(), 2);
}

TEST(XClassArray, ElementsAreCopiedNotShared) {
    XArrayString a;
    XString text("one");
    a.PushBack(text);
    a.PushBack(XString("two"));
    // The two slots are full, so this copies an element out of storage that is being replaced.
    a.PushBack(a[0]);
    a.Insert(a.Begin() + 1, a[2]);
    text = "changed";
    a[0] = "first";
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"first", "one", "two", "one"}));
    EXPECT_EQ(a.IndexOf(XString("two")), 2);
    EXPECT_EQ(a.IndexOf(XString("none")), -1);

    XArrayString full;
    full.PushBack(XString("x"));
    full.PushBack(XString("y"));
    full.Insert(full.Begin(), full[1]);
    EXPECT_EQ(Texts(full), (std::vector<std::string>{"y", "x", "y"}));

    XArrayString copy(a);
    copy[1] = "other";
    EXPECT_STREQ(a[1].CStr(), "one");
    a.RemoveAt(a.Begin());
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"one", "two", "one"}));
    a.Reserve(1);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"one"}));
    a.PushFront(XString("zero"));
    a.PopBack();
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"zero"}));

    XArrayString roomy(8);
    XString *storage = roomy.Begin();
    roomy = copy;
    EXPECT_EQ(roomy.Begin(), storage);
    EXPECT_EQ(Texts(roomy), Texts(copy));
}

namespace {
// live counts the objects that exist: each constructor adds one, the destructor takes one off, and
// assignment leaves it alone because it creates nothing.
struct Counted {
    static int live;
    Counted() { ++live; }
    Counted(const Counted &) { ++live; }
    Counted &operator=(const Counted &) = default;
    ~Counted() { --live; }
    bool operator==(const Counted &) const { return true; }
};
int Counted::live = 0;
} // namespace

TEST(XClassArray, ConstructsTheWholeStorageAndDestroysItByItsCount) {
    {
        XClassArray<Counted> a(5);
        EXPECT_EQ(Counted::live, 5);
        // The DWORD just before the first element holds the number of constructed objects, which
        // follows the capacity and not the size.
        EXPECT_EQ(reinterpret_cast<const DWORD *>(a.Begin())[-1], 5u);
        a.Resize(3);
        // Seven objects live although only three are in use: the slots beyond the size are
        // constructed too.
        a.Reserve(7);
        EXPECT_EQ(Counted::live, 7);
        for (int i = 0; i < 10; ++i)
            a.PushBack(Counted());
        a.Insert(a.Begin(), Counted());
        a.Clear();
        EXPECT_EQ(Counted::live, 0);
        a.PushBack(Counted());
    }
    EXPECT_EQ(Counted::live, 0);
}

// A storage whose size in bytes would wrap is refused as new[] refuses one,
// and the array keeps what it held.
TEST(XClassArray, StorageBeyondTheAddressSpaceIsRefused) {
    // 65536 bytes times 65536 elements is 2^32, which wraps to 0 in a 32-bit size.
    struct Wide {
        char bytes[1 << 16];
    };
    XClassArray<Wide> a;
    a.PushBack(Wide{});
    // The exception has to come before the old storage is touched, since the one element must
    // remain.
    EXPECT_THROW(a.Reserve(1 << 16), std::bad_array_new_length);
    EXPECT_THROW(XClassArray<Wide>(1 << 16), std::bad_array_new_length);
    EXPECT_EQ(a.Size(), 1);
}
