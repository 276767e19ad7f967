/*
 * Works on the bits mostly a 32-bit word at a time, reached through Data(), which picks the inline
 * word or the heap block by m_Size. The size thus tells which union member is live, so storage and
 * size must change together. Growth goes through CheckSize, which Set, Or, XOr and a failed search
 * for a clear bit call; clearing a bit never grows the array.
 */
#include "foundation/containers/XBitArray.h"

#include <cstring>

namespace {

// The highest bit position the array grows to hold; the size must stay an int.
constexpr int kMaxBits = 1 << 30;

constexpr DWORD Mask(int n) {
    // Bit 37 lies in word 37 / 32 = 1 under the mask 1 << 5.
    return 1u << (n & 31);
}

int CountBits(DWORD word) {
    return __builtin_popcount(word);
}

} // namespace

XBitArray::XBitArray(const XBitArray &iOther) {
    Allocate(iOther.Words());
    memcpy(Data(), iOther.Data(), Words() * sizeof(DWORD));
}

XBitArray &XBitArray::operator=(const XBitArray &iOther) {
    if (this == &iOther)
        return *this;
    // Equal sizes reuse the present storage; otherwise Release must run before Allocate overwrites
    // the size and pointer it depends on.
    if (m_Size != iOther.m_Size) {
        Release();
        Allocate(iOther.Words());
    }
    memcpy(Data(), iOther.Data(), Words() * sizeof(DWORD));
    return *this;
}

void XBitArray::Allocate(int iWords) {
    m_Size = iWords * 32;
    if (iWords > 1)
        m_Words = new DWORD[iWords]();
    else
        m_Bits = 0;
}

void XBitArray::Release() {
    if (m_Size > 32)
        delete[] m_Words;
}

void XBitArray::CheckSize(int n) {
    if (n < m_Size || n >= kMaxBits)
        return;
    int words = Words();
    while (n >= words * 32)
        words *= 2;
    DWORD *grown = new DWORD[words]();
    // The old words are copied and released while m_Size still describes them; storing m_Words
    // first would overwrite m_Bits, which shares its place.
    memcpy(grown, Data(), Words() * sizeof(DWORD));
    Release();
    m_Words = grown;
    m_Size = words * 32;
}

void XBitArray::Set(int n) {
    if (n < 0)
        return;
    CheckSize(n);
    if (n < m_Size)
        Data()[n / 32] |= Mask(n);
}

void XBitArray::Unset(int n) {
    if (n >= 0 && n < m_Size)
        Data()[n / 32] &= ~Mask(n);
}

int XBitArray::TestSet(int n) {
    // Set ignores positions out of range, so they are refused here rather than reported as newly
    // set.
    if (n < 0 || n >= kMaxBits || IsSet(n))
        return 0;
    Set(n);
    return 1;
}

int XBitArray::TestUnset(int n) {
    if (!IsSet(n))
        return 0;
    Unset(n);
    return 1;
}

void XBitArray::Clear() {
    if (m_Size <= 32)
        m_Bits = 0;
    else
        memset(m_Words, 0, Words() * sizeof(DWORD));
}

void XBitArray::Fill() {
    memset(Data(), 0xFF, Words() * sizeof(DWORD));
}

void XBitArray::Invert() {
    DWORD *data = Data();
    for (int i = 0; i < Words(); ++i)
        data[i] = ~data[i];
}

int XBitArray::BitSet() const {
    const DWORD *data = Data();
    int count = 0;
    for (int i = 0; i < Words(); ++i)
        count += CountBits(data[i]);
    return count;
}

int XBitArray::GetSetBitPosition(int n) const {
    // n drops only at set bits: with bits 3 and 7 set and n = 1, bit 3 takes n to 0 and bit 7 is
    // returned.
    for (int bit = 0; bit < m_Size; ++bit)
        if (IsSet(bit) && n-- == 0)
            return bit;
    return -1;
}

int XBitArray::GetUnsetBitPosition(int n) {
    const DWORD *data = Data();
    for (int bit = 0; bit < m_Size; ++bit) {
        // A whole word of set bits holds no clear one: the lowest free index
        // of many taken ones is found a word at a time.
        if ((bit & 31) == 0 && bit + 32 <= m_Size && data[bit >> 5] == 0xFFFFFFFF) {
            // The loop's own ++bit adds the 32nd step, landing on the next word.
            bit += 31;
            continue;
        }
        if (!IsSet(bit) && n-- == 0)
            return bit;
    }
    int scanned = m_Size;
    CheckSize(scanned);
    return scanned;
}

void XBitArray::Or(const XBitArray &a) {
    // Doubling may pass a's size: 64 bits grow to 128 for an a of 96, and the words beyond a's
    // stay as they are.
    if (a.m_Size > m_Size)
        CheckSize(a.m_Size - 1);
    DWORD *data = Data();
    const DWORD *other = a.Data();
    for (int i = 0; i < a.Words(); ++i)
        data[i] |= other[i];
}

void XBitArray::XOr(const XBitArray &a) {
    if (a.m_Size > m_Size)
        CheckSize(a.m_Size - 1);
    DWORD *data = Data();
    const DWORD *other = a.Data();
    for (int i = 0; i < a.Words(); ++i)
        data[i] ^= other[i];
}

void XBitArray::And(const XBitArray &a) {
    DWORD *data = Data();
    const DWORD *other = a.Data();
    for (int i = 0; i < Words(); ++i)
        data[i] = i < a.Words() ? data[i] & other[i] : 0;
}

XBitArray &XBitArray::operator-=(const XBitArray &a) {
    DWORD *data = Data();
    const DWORD *other = a.Data();
    for (int i = 0; i < Words() && i < a.Words(); ++i)
        data[i] &= ~other[i];
    return *this;
}

BOOL XBitArray::CheckCommon(const XBitArray &a) const {
    const DWORD *data = Data();
    const DWORD *other = a.Data();
    for (int i = 0; i < Words() && i < a.Words(); ++i)
        if (data[i] & other[i])
            return TRUE;
    return FALSE;
}

void XBitArray::AppendBits(int n, DWORD v, int iBitCount) {
    for (int i = 0; i < iBitCount && i < 32; ++i) {
        // Only set bits can grow the array; a clear bit past the end already reads as 0.
        if (v & (1u << i))
            Set(n + i);
        else
            Unset(n + i);
    }
}

int XBitArray::GetMemoryOccupation(BOOL iAddStatic) const {
    // Heap bytes only: 96 bits count 12, an inline word 0.
    return (m_Size > 32 ? m_Size / 8 : 0) + (iAddStatic ? 8 : 0);
}
