/*
 * Checks the ranks from ZMRadixSort against a stable comparison sort and against small worked
 * cases. Ranks are input positions listed in sorted order, not sorted keys, and equal keys keep
 * their earlier order. A sorter carries its ranks from one Sort into the next, which the chained
 * test relies on, while the random tests take a fresh sorter for each sort.
 */
#include "render/meshes/ZMRadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

template <class T, class Less> std::vector<DWORD> StableRanks(const std::vector<T> &values, Less less) {
    std::vector<DWORD> ranks(values.size());
    std::iota(ranks.begin(), ranks.end(), 0);
    std::stable_sort(ranks.begin(), ranks.end(),
                     [&](DWORD a, DWORD b) { return less(values[a], values[b]); });
    return ranks;
}

std::vector<DWORD> Ranks(const ZMRadixSort &sorter, size_t n) {
    return std::vector<DWORD>(sorter.Ranks(), sorter.Ranks() + n);
}

// Keys drawn from a small set make ties; a fixed top byte makes the top pass vanish.
std::vector<DWORD> RandomWords(std::mt19937 &random, int n, DWORD mask, DWORD top) {
    std::vector<DWORD> words(n);
    for (DWORD &w : words)
        w = (random() & mask) | top;
    return words;
}

} // namespace

TEST(RadixSort, IntegerRanksEqualAStableSort) {
    std::mt19937 random(7);
    struct Case {
        DWORD mask, top;
    } cases[] = {
        {0xFFFFFFFF, 0}, {0x8000000F, 0}, {0x00FFFFFF, 0x85000000}, {0x00FFFFFF, 0x12000000}, {0x3, 0}};
    // Mask 0x8000000F leaves 32 possible keys of both signs, and 0x3 leaves four keys among 1000
    // words. With the top byte 0x85 all keys are negative when signed, so both orders agree.
    for (const Case &c : cases) {
        std::vector<DWORD> words = RandomWords(random, 1000, c.mask, c.top);
        ZMRadixSort sorter;
        sorter.Sort(words.data(), words.size(), FALSE);
        EXPECT_EQ(Ranks(sorter, words.size()), StableRanks(words, std::less<DWORD>())) << std::hex << c.mask;
        ZMRadixSort signedSorter;
        signedSorter.Sort(words.data(), words.size(), TRUE);
        EXPECT_EQ(Ranks(signedSorter, words.size()),
                  StableRanks(words, [](DWORD a, DWORD b) { return int32_t(a) < int32_t(b); }))
            << std::hex << c.mask;
    }
}

TEST(RadixSort, FloatRanksEqualAStableSort) {
    std::mt19937 random(11);
    // Floats from -3.9 to -2.1 share the top byte 0xC0. Among negatives a larger bit pattern is a
    // smaller value, so the order must be reversed although that byte separates nothing.
    std::uniform_real_distribution<float> wide(-1000.0f, 1000.0f), negative(-3.9f, -2.1f);
    std::vector<std::vector<float>> sets(3);
    for (int i = 0; i < 500; ++i) {
        sets[0].push_back(wide(random));
        sets[1].push_back(float(int(wide(random)) / 100)); // many ties, both signs
        sets[2].push_back(negative(random));               // one shared negative top byte
    }
    // std::less holds both zeros equal, so the expected ranks keep them in input order although
    // their sign bits differ.
    sets[1].push_back(-0.0f);
    sets[1].push_back(0.0f);
    for (const auto &values : sets) {
        ZMRadixSort sorter;
        sorter.Sort(values.data(), values.size());
        EXPECT_EQ(Ranks(sorter, values.size()), StableRanks(values, std::less<float>()));
    }
}

TEST(RadixSort, FloatExamples) {
    struct Case {
        std::vector<float> values;
        std::vector<DWORD> ranks;
    } cases[] = {{{-2.5f, 3.0f, -0.5f, 0.0f}, {0, 2, 3, 1}}, {{-2.0f, -3.0f, -2.5f}, {1, 2, 0}}};
    for (const Case &c : cases) {
        ZMRadixSort sorter;
        EXPECT_EQ(Ranks(sorter.Sort(c.values.data(), c.values.size()), c.values.size()), c.ranks);
    }
}

TEST(RadixSort, SortedInputGivesTheIdentityWithoutPasses) {
    std::vector<DWORD> words = {0x10000000, 0x20000000, 0x20000000, 0x30000000, 0x80000000};
    ZMRadixSort sorter;
    sorter.Sort(words.data(), words.size(), FALSE);
    EXPECT_EQ(Ranks(sorter, words.size()), (std::vector<DWORD>{0, 1, 2, 3, 4}));
    EXPECT_EQ(sorter.GetLastPassCount(), 0);
    // Read as signed, 0x80000000 is the lowest key, so position 4 moves to the front.
    sorter.Sort(words.data(), words.size(), TRUE);
    EXPECT_EQ(Ranks(sorter, words.size()), (std::vector<DWORD>{4, 0, 1, 2, 3}));
    EXPECT_EQ(sorter.GetLastPassCount(), 1) << "only the top byte differs";
}

TEST(RadixSort, ChainedSortsOrderByTheLastKeyThenTheEarlier) {
    std::vector<DWORD> minor = {3, 1, 2, 0}, major = {1, 0, 1, 0};
    ZMRadixSort sorter;
    // The first sort leaves 3, 1, 2, 0. The second keeps that order within each major key: 3, 1
    // for key 0, then 2, 0 for key 1. Starting from input order would give 1, 3, 0, 2.
    sorter.Sort(minor.data(), 4).Sort(major.data(), 4);
    EXPECT_EQ(Ranks(sorter, 4), (std::vector<DWORD>{3, 1, 2, 0}));
}

TEST(RadixSort, ASortOfAnotherCountStartsAfresh) {
    std::vector<DWORD> five = {4, 3, 2, 1, 0}, three = {2, 0, 1};
    ZMRadixSort sorter;
    // The ranks of five keys include 3 and 4, which are not positions among three keys, so they
    // cannot serve as the starting order.
    sorter.Sort(five.data(), 5).Sort(three.data(), 3);
    EXPECT_EQ(Ranks(sorter, 3), (std::vector<DWORD>{1, 2, 0}));
}
