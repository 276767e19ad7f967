#pragma once
// A set of bits kept inside the object up to 32 bits and in heap words beyond.
// The size is a multiple of 32 and doubles until a wanted bit fits. Negative
// bit positions and positions from 2^30 on name no bit: they read as clear
// and are never written.

#include "foundation/YxTypes.h"

class XBitArray {
public:
    // iWords 32-bit words (at least 1), all bits clear. The one-word array
    // is made and dropped inline: objects carry several, mostly that small.
    explicit XBitArray(int iWords = 1) : m_Bits(0), m_Size(32) {
        if (iWords > 1)
            Allocate(iWords);
    }
    XBitArray(const XBitArray &iOther);
    ~XBitArray() {
        if (m_Size > 32)
            Release();
    }
    XBitArray &operator=(const XBitArray &iOther);

    int Size() const { return m_Size; }

    // Non-zero when bit n is set; 0 beyond the size. Inline: class tests
    // ask it on every object they look at.
    DWORD IsSet(int n) const {
        if (static_cast<unsigned>(n) >= static_cast<unsigned>(m_Size))
            return 0;
        return Data()[n >> 5] & (DWORD(1) << (n & 31));
    }
    DWORD operator[](int n) const { return IsSet(n); }

    // Doubles the size until bit n fits.
    void CheckSize(int n);
    void Set(int n);
    void Unset(int n);
    // 1 when bit n was clear and is now set, 0 when it was set already.
    int TestSet(int n);
    // 1 when bit n was set and is now clear, 0 otherwise.
    int TestUnset(int n);

    void Clear();
    void Fill();
    void Invert();
    int BitSet() const;
    // Position of the n-th set bit counting from 0, or -1.
    int GetSetBitPosition(int n) const;
    // Position of the n-th clear bit counting from 0; when there are fewer,
    // the array grows and its old size is returned.
    int GetUnsetBitPosition(int n);

    // Or and XOr first grow this array to a's size.
    void Or(const XBitArray &a);
    void XOr(const XBitArray &a);
    // Words beyond a's size become 0.
    void And(const XBitArray &a);
    XBitArray &operator-=(const XBitArray &a);
    BOOL CheckCommon(const XBitArray &a) const;

    // Bit n + i takes bit i of v, for i below iBitCount (at most 32).
    void AppendBits(int n, DWORD v, int iBitCount);

    int GetMemoryOccupation(BOOL iAddStatic) const;

private:
    int Words() const { return m_Size / 32; }
    DWORD *Data() { return m_Size > 32 ? m_Words : &m_Bits; }
    const DWORD *Data() const { return m_Size > 32 ? m_Words : &m_Bits; }
    void Allocate(int iWords);
    void Release();

    union {
        DWORD m_Bits;
        DWORD *m_Words;
    };
    int m_Size;
};
