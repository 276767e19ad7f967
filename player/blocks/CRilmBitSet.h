#pragma once
// The game input manager's button sets: a fixed number of bits kept in
// (bits / 8 + 1) bytes. Bits beyond the array read as clear, so a button id
// past the controller's bits tests false.

#include "foundation/YxTypes.h"

#include <vector>

class CRilmBitSet {
public:
    explicit CRilmBitSet(int iBitCount);

    int GetBitCount() const { return m_BitCount; }
    BOOL IsSet(int iBit) const;
    void Set(int iBit, BOOL iOn);
    // The first 32 bits, byte i in bits 8i to 8i + 7.
    DWORD GetFirstWord() const;
    void SetFirstWord(DWORD iWord);

    // The smaller size of the two.
    CRilmBitSet operator&(const CRilmBitSet &iOther) const;
    // Every byte flipped, the bits past the count kept clear.
    CRilmBitSet operator~() const;

private:
    int m_BitCount;
    std::vector<BYTE> m_Bytes;
};
