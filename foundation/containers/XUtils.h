#pragma once
// Small integer helpers shared by the containers and strings.

// n AND -n: the lowest set bit of n (0 for 0).
inline int XLowestSetBit(int n) {
    unsigned u = static_cast<unsigned>(n);
    return static_cast<int>(u & (0u - u));
}

// The smallest power of two >= n, reached by doubling the lowest set bit of n.
// For n <= 0 the lowest set bit itself is the answer. Unsigned arithmetic keeps
// the doubling defined past 2^30 (the result then reads as INT_MIN).
inline int Near2Power(int n) {
    unsigned p = static_cast<unsigned>(XLowestSetBit(n));
    if (n <= 0)
        return static_cast<int>(p);
    while (p < static_cast<unsigned>(n))
        p <<= 1;
    return static_cast<int>(p);
}

// The first when it is strictly smaller, else the second (a tie gives the second).
template <class T> inline T &XMin(T &a, T &b) {
    return a < b ? a : b;
}
template <class T> inline const T &XMin(const T &a, const T &b) {
    return a < b ? a : b;
}

// The first when the second is strictly smaller, else the second.
template <class T> inline T &XMax(T &a, T &b) {
    return b < a ? a : b;
}
template <class T> inline const T &XMax(const T &a, const T &b) {
    return b < a ? a : b;
}
