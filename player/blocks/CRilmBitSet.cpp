/*
 * Stores button bits in a byte vector and combines whole sets byte by byte. Bit n is bit n % 8 of
 * byte n / 8, so bit 20 is bit 4 of byte 2; Set ignores numbers outside the bytes.
 */
#include "player/blocks/CRilmBitSet.h"

#include <algorithm>

CRilmBitSet::CRilmBitSet(int iBitCount)
    : m_BitCount(std::max(iBitCount, 0)), m_Bytes(m_BitCount / 8 + 1, 0) {}

BOOL CRilmBitSet::IsSet(int iBit) const {
    if (iBit < 0 || iBit / 8 >= int(m_Bytes.size()))
        return FALSE;
    return (m_Bytes[iBit / 8] >> (iBit % 8)) & 1;
}

void CRilmBitSet::Set(int iBit, BOOL iOn) {
    if (iBit < 0 || iBit / 8 >= int(m_Bytes.size()))
        return;
    const BYTE mask = BYTE(1u << (iBit % 8));
    m_Bytes[iBit / 8] = iOn ? BYTE(m_Bytes[iBit / 8] | mask) : BYTE(m_Bytes[iBit / 8] & ~mask);
}

DWORD CRilmBitSet::GetFirstWord() const {
    DWORD word = 0;
    for (int i = 0; i < 4 && i < int(m_Bytes.size()); ++i)
        word |= DWORD(m_Bytes[i]) << (8 * i);
    return word;
}

void CRilmBitSet::SetFirstWord(DWORD iWord) {
    for (int bit = 0; bit < 32; ++bit)
        Set(bit, (iWord >> bit) & 1);
}

CRilmBitSet CRilmBitSet::operator&(const CRilmBitSet &iOther) const {
    CRilmBitSet result(std::min(m_BitCount, iOther.m_BitCount));
    for (size_t i = 0; i < result.m_Bytes.size(); ++i)
        result.m_Bytes[i] = m_Bytes[i] & iOther.m_Bytes[i];
    return result;
}

CRilmBitSet CRilmBitSet::operator~() const {
    CRilmBitSet result(m_BitCount);
    for (size_t i = 0; i < m_Bytes.size(); ++i)
        result.m_Bytes[i] = BYTE(~m_Bytes[i]);
    // Flipping also sets the spare bits, which this mask clears. For 32 bits there are 5 bytes and
    // the mask is 0, emptying the last one; for 10 bits it is 3, keeping bits 8 and 9.
    result.m_Bytes.back() &= BYTE((1u << (m_BitCount % 8)) - 1);
    return result;
}
