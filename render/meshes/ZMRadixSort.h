#pragma once
// A least-significant-byte radix sort that leaves the values in place and
// returns the order as ranks (indices of the values in ascending order).
// Ranks survive from one call to the next on the same number of values, so
// sorting by a minor key and then by a major key orders by both: sorts chain.

#include "foundation/YxTypes.h"

class ZMRadixSort {
public:
    ZMRadixSort() = default;
    ~ZMRadixSort();
    ZMRadixSort(const ZMRadixSort &) = delete;
    ZMRadixSort &operator=(const ZMRadixSort &) = delete;

    // 32-bit integers, compared as signed values or as unsigned ones.
    ZMRadixSort &Sort(const DWORD *values, int n, BOOL signedValues = TRUE);
    // Floats by value; -0.0 ties with 0.0.
    ZMRadixSort &Sort(const float *values, int n);

    // Indices of the values of the last sort in ascending order.
    const DWORD *Ranks() const { return m_Ranks; }
    // Byte passes the last sort ran (0 when the values were already in order).
    int GetLastPassCount() const { return m_LastPassCount; }

private:
    template <class KeyOf> void SortKeys(int n, KeyOf keyOf);
    void Prepare(int n);

    DWORD m_Histogram[4 * 256] = {};
    DWORD m_Offsets[256] = {};
    DWORD *m_Ranks = nullptr;
    DWORD *m_Ranks2 = nullptr;
    int m_Capacity = 0;
    int m_LastCount = 0;
    int m_LastPassCount = 0;
};
