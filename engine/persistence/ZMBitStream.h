#pragma once
// ZMBitStream: a growable bit buffer. Bit n lives in byte n / 8 at mask
// 1 << (n % 8), so bytes fill from their least significant bit up.
//
// Streams are read from compositions, which are outside input: a read of a
// bit at or beyond the bit count yields 0 and sets a sticky error that a
// decoder checks once it is done.

#include "foundation/YxTypes.h"
#include "foundation/containers/XString.h"

class ZMBitStream {
public:
    // Empty, with a zeroed 32-byte buffer.
    ZMBitStream();
    // A copy of iLength bytes; every bit counts.
    ZMBitStream(const BYTE *iBuffer, int iLength);
    ~ZMBitStream();
    ZMBitStream(const ZMBitStream &) = delete;
    ZMBitStream &operator=(const ZMBitStream &) = delete;

    int GetBitCount() const { return m_BitCount; }
    int GetCapacity() const { return m_Capacity; }
    const BYTE *GetData() const { return m_Data; }
    BOOL HasReadError() const { return m_ReadError; }
    void Reset();
    // A new buffer (delete[]) with a copy of the used bytes.
    BYTE *Detach(int *oBitCount) const;

    // Appending.
    void WriteBitString(const char *iText);
    void WriteBitStringReversed(const char *iText);
    void WriteRepeated(char iBit, int iCount);
    void WriteByte(BYTE iValue);
    void WriteDword(DWORD iValue);
    void WriteBits(int iCount, DWORD iValue);
    void WriteWord(WORD iValue);
    void WriteWord(short iValue) { WriteWord(static_cast<WORD>(iValue)); }
    void WriteBitsMSBFirst(int iCount, DWORD iValue);
    void WriteBytes(const BYTE *iBuffer, int iLength);
    void WriteWords(const WORD *iBuffer, int iCount);
    void WriteDwords(const DWORD *iBuffer, int iCount);
    void WriteStream(const ZMBitStream &iOther);

    // Bits by index; setting or clearing a bit beyond the count is ignored.
    BOOL GetBit(int iPos) const;
    void SetBit(int iPos);
    void ClearBit(int iPos);
    char GetBitChar(int iPos) const { return GetBit(iPos) ? '1' : '0'; }

    // The first bit read becomes the least significant.
    BYTE ReadByte(int iPos) const { return static_cast<BYTE>(ReadBits(8, iPos)); }
    DWORD ReadDword(int iPos) const { return ReadBits(32, iPos); }
    DWORD ReadBits(int iCount, int iPos) const;
    // The first bit read becomes the most significant.
    WORD ReadWord(int iPos) const;
    // Advances ioPos by iCount.
    DWORD ReadBitsMSBFirst(int *ioPos, int iCount) const;
    void GetBitString(int iPos, int iLength, XString *oText) const;
    // The first iLength bits, removed from the stream.
    void PopBitString(int iLength, XString *oText);

private:
    void Allocate(int iCapacity);
    void Grow(int iBits);
    void Append(BOOL iBit);

    BYTE *m_Data = nullptr;
    int m_Capacity = 0;
    int m_BitCount = 0;
    mutable BOOL m_ReadError = FALSE;
};
