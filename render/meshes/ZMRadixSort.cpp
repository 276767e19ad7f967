#include "render/meshes/ZMRadixSort.h"

#include <cstring>
#include <utility>

namespace {

// Every kind of value becomes an unsigned key of the same order, so one
// unsigned byte sort serves all three. Flipping the sign bit moves negative
// integers below positive ones; a negative float has all its bits flipped so
// that larger magnitudes come first.
inline DWORD SignedKey(DWORD v) {
    return v ^ 0x80000000u;
}

inline DWORD FloatKey(DWORD bits) {
    if (bits == 0x80000000u)
        bits = 0;
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

} // namespace

ZMRadixSort::~ZMRadixSort() {
    delete[] m_Ranks;
    delete[] m_Ranks2;
}

// Ranks of a call on another number of values would not be a permutation of
// these ones, so they restart from the identity then, as they do on growth.
void ZMRadixSort::Prepare(int n) {
    bool grown = n > m_Capacity;
    if (grown) {
        delete[] m_Ranks;
        delete[] m_Ranks2;
        m_Ranks = new DWORD[n];
        m_Ranks2 = new DWORD[n];
        m_Capacity = n;
    }
    if (grown || n != m_LastCount)
        for (int i = 0; i < n; ++i)
            m_Ranks[i] = i;
    m_LastCount = n;
    m_LastPassCount = 0;
}

template <class KeyOf> void ZMRadixSort::SortKeys(int n, KeyOf keyOf) {
    memset(m_Histogram, 0, sizeof(m_Histogram));
    bool sorted = true;
    DWORD previous = keyOf(m_Ranks[0]);
    for (int i = 0; i < n; ++i) {
        DWORD key = keyOf(m_Ranks[i]);
        if (key < previous)
            sorted = false;
        previous = key;
        for (int b = 0; b < 4; ++b)
            ++m_Histogram[b * 256 + ((key >> (8 * b)) & 0xFF)];
    }
    if (sorted)
        return;
    for (int b = 0; b < 4; ++b) {
        const DWORD *counts = m_Histogram + b * 256;
        int shift = 8 * b;
        if (counts[(keyOf(m_Ranks[0]) >> shift) & 0xFF] == static_cast<DWORD>(n))
            continue;
        m_Offsets[0] = 0;
        for (int i = 1; i < 256; ++i)
            m_Offsets[i] = m_Offsets[i - 1] + counts[i - 1];
        for (int i = 0; i < n; ++i) {
            DWORD rank = m_Ranks[i];
            m_Ranks2[m_Offsets[(keyOf(rank) >> shift) & 0xFF]++] = rank;
        }
        std::swap(m_Ranks, m_Ranks2);
        ++m_LastPassCount;
    }
}

ZMRadixSort &ZMRadixSort::Sort(const DWORD *values, int n, BOOL signedValues) {
    if (!values || n <= 0)
        return *this;
    Prepare(n);
    if (signedValues)
        SortKeys(n, [values](DWORD i) { return SignedKey(values[i]); });
    else
        SortKeys(n, [values](DWORD i) { return values[i]; });
    return *this;
}

ZMRadixSort &ZMRadixSort::Sort(const float *values, int n) {
    if (!values || n <= 0)
        return *this;
    Prepare(n);
    SortKeys(n, [values](DWORD i) {
        DWORD bits;
        memcpy(&bits, values + i, sizeof(bits));
        return FloatKey(bits);
    });
    return *this;
}
