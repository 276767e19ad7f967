/*
 * Checks a growable bit array: which calls enlarge it, what reads outside its range give and how
 * arrays of different length combine. SetBits turns an array into the ascending list of its set
 * positions through Size and IsSet, and With builds one from such a list, so expected contents
 * read as plain numbers. Sizes are checked along with contents because they tell whether a call
 * grew the array.
 */
#include "foundation/containers/XBitArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

std::vector<int> SetBits(const XBitArray &a) {
    std::vector<int> bits;
    for (int i = 0; i < a.Size(); ++i)
        if (a.IsSet(i))
            bits.push_back(i);
    return bits;
}

XBitArray With(std::initializer_list<int> bits, int words = 1) {
    XBitArray a(words);
    for (int b : bits)
        a.Set(b);
    return a;
}

} // namespace

TEST(XBitArray, KeepsThirtyTwoBitsInlineAndGrowsByDoubling) {
    XBitArray a(1);
    EXPECT_EQ(a.Size(), 32);
    // One word needs no separate memory; TRUE adds the 8 bytes of the object itself.
    EXPECT_EQ(a.GetMemoryOccupation(FALSE), 0);
    EXPECT_EQ(a.GetMemoryOccupation(TRUE), 8);
    a.Set(3);
    a.Set(32);
    EXPECT_EQ(a.Size(), 64);
    EXPECT_EQ(a.GetMemoryOccupation(FALSE), 8);
    EXPECT_EQ(SetBits(a), (std::vector<int>{3, 32}));
    // Position 200 needs two doublings, 64 to 128 to 256.
    a.Set(200);
    EXPECT_EQ(a.Size(), 256);
    EXPECT_EQ(SetBits(a), (std::vector<int>{3, 32, 200}));

    // Any count below one word makes one; every new bit is clear.
    for (int words : {-5, 0, 1, 2, 3}) {
        XBitArray made(words);
        EXPECT_EQ(made.Size(), 32 * (words > 1 ? words : 1)) << words;
        EXPECT_TRUE(SetBits(made).empty()) << words;
    }
}

TEST(XBitArray, ReadingAndClearingOutsideNeverGrows) {
    XBitArray a(1);
    EXPECT_EQ(a.IsSet(100), 0u);
    EXPECT_EQ(a[100], 0u);
    a.Unset(100);
    EXPECT_EQ(a.TestUnset(100), 0);
    a.Set(-1);
    EXPECT_EQ(a.IsSet(-1), 0u);
    EXPECT_EQ(a.TestSet(-5), 0);
    // A position this large is refused, not allocated for, so the size stays 32.
    a.Set(1 << 30);
    EXPECT_EQ(a.Size(), 32);
    EXPECT_EQ(a.BitSet(), 0);
}

// The first and last bit of each word, inline and on the heap, and the
// positions just outside, read apart from their neighbours.
TEST(XBitArray, ReadsEachBitAtTheWordEdges) {
    for (int words : {1, 2, 3}) {
        const int size = 32 * words;
        for (int bit : {0, 31, 32, 63, 64, 95}) {
            if (bit >= size)
                continue;
            XBitArray a(words);
            a.Set(bit);
            for (int n : {bit - 1, bit, bit + 1, size - 1, size, size + 31, -1, INT_MIN, INT_MAX})
                EXPECT_EQ(a.IsSet(n) != 0, n == bit) << words << " words, bit " << bit << ", read " << n;
            // A set bit is returned as its mask within the word, not as 1: position 95 gives 1 <<
            // 31. Callers must test against zero.
            EXPECT_EQ(a.IsSet(bit), DWORD(1) << (bit % 32));
            EXPECT_EQ(a.Size(), size);
        }
    }
}

TEST(XBitArray, TestSetAndTestUnsetReportChanges) {
    XBitArray a;
    EXPECT_EQ(a.TestSet(40), 1);
    EXPECT_EQ(a.TestSet(40), 0);
    EXPECT_EQ(a.TestUnset(40), 1);
    EXPECT_EQ(a.TestUnset(40), 0);
    EXPECT_EQ(a.Size(), 64);
}

TEST(XBitArray, PositionsOfSetAndUnsetBits) {
    XBitArray a = With({1, 5, 40});
    // The argument is a zero-based rank: 2 asks for the third set bit, at 40.
    EXPECT_EQ(a.GetSetBitPosition(0), 1);
    EXPECT_EQ(a.GetSetBitPosition(2), 40);
    EXPECT_EQ(a.GetSetBitPosition(3), -1);
    EXPECT_EQ(a.GetUnsetBitPosition(1), 2);
    EXPECT_EQ(a.BitSet(), 3);

    // Whole words of set bits before, between and after the clear ones.
    XBitArray words(4);
    words.Fill();
    for (int bit : {70, 71, 100})
        words.Unset(bit);
    EXPECT_EQ(words.GetUnsetBitPosition(0), 70);
    EXPECT_EQ(words.GetUnsetBitPosition(2), 100);
    // Finding no clear bit doubles the array and returns the first new position, so this lookup
    // can change the size.
    EXPECT_EQ(words.GetUnsetBitPosition(3), 128) << "none left: the old size";
    EXPECT_EQ(words.Size(), 256);

    XBitArray full;
    full.Fill();
    EXPECT_EQ(full.BitSet(), 32);
    EXPECT_EQ(full.GetUnsetBitPosition(0), 32);
    EXPECT_EQ(full.Size(), 64);
    EXPECT_EQ(full.GetUnsetBitPosition(0), 32);
    // Bits 0 to 31 were set and 32 to 63 clear, so inverting leaves just the upper word set.
    full.Invert();
    EXPECT_EQ(full.GetSetBitPosition(0), 32);
    EXPECT_EQ(full.BitSet(), 32);
    EXPECT_EQ(full.IsSet(31), 0u);
    full.Clear();
    EXPECT_EQ(full.BitSet(), 0);
}

TEST(XBitArray, CombinesWithOtherArrays) {
    XBitArray a = With({1, 2});
    XBitArray b = With({2, 70});
    XBitArray orred = a;
    orred.Or(b);
    // b reached 128 bits by holding 70, and Or has to widen to that.
    EXPECT_EQ(orred.Size(), 128);
    EXPECT_EQ(SetBits(orred), (std::vector<int>{1, 2, 70}));

    XBitArray xorred = a;
    xorred.XOr(b);
    EXPECT_EQ(SetBits(xorred), (std::vector<int>{1, 70}));

    XBitArray anded = b;
    anded.And(a);
    // The shorter a counts as zeros beyond its end, so 70 is cleared while the size stays.
    EXPECT_EQ(anded.Size(), 128);
    EXPECT_EQ(SetBits(anded), (std::vector<int>{2}));

    XBitArray minus = b;
    minus -= a;
    EXPECT_EQ(SetBits(minus), (std::vector<int>{70}));

    EXPECT_TRUE(a.CheckCommon(b));
    EXPECT_FALSE(With({1}).CheckCommon(b));
    EXPECT_FALSE(With({70}, 4).CheckCommon(a));
}

TEST(XBitArray, AppendBitsGrowsOnlyToSet) {
    XBitArray a;
    a.Set(31);
    // The zero in the pattern also clears bit 31, which was set above.
    a.AppendBits(30, 0xD, 4); // bits 30..33 = 1, 0, 1, 1
    EXPECT_EQ(SetBits(a), (std::vector<int>{30, 32, 33}));
    XBitArray b;
    b.AppendBits(40, 0, 4);
    EXPECT_EQ(b.Size(), 32);
}

TEST(XBitArray, CopiesOwnTheirWords) {
    XBitArray a = With({3, 100});
    XBitArray copy(a);
    XBitArray assigned;
    assigned = a;
    a.Unset(100);
    a = a;
    EXPECT_EQ(SetBits(copy), (std::vector<int>{3, 100}));
    EXPECT_EQ(SetBits(assigned), (std::vector<int>{3, 100}));
    // Assignment can also shrink: 128 bits go back to 32.
    assigned = XBitArray();
    EXPECT_EQ(assigned.Size(), 32);
    EXPECT_EQ(SetBits(a), (std::vector<int>{3}));
}
