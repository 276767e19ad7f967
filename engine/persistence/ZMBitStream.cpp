/*
 * Implements the growable bit buffer that state data is written to and read from. Writers reserve
 * room through Grow and then put bits down one at a time through Append, which checks nothing
 * itself. Readers take explicit bit positions and go through GetBit, the one place where range is
 * tested and the sticky read error is set. Two bit orders share the buffer: WriteBits and ReadBits
 * start at the least significant bit, while the word and MSBFirst calls start at the most
 * significant.
 */
#include "engine/persistence/ZMBitStream.h"

#include <cstring>

namespace {

constexpr int kInitialCapacity = 32;

int BytesFor(int iBits) {
    return (iBits + 7) / 8;
}

} // namespace

ZMBitStream::ZMBitStream() {
    Allocate(kInitialCapacity);
}

ZMBitStream::ZMBitStream(const BYTE *iBuffer, int iLength) {
    if (!iBuffer || iLength <= 0) {
        Allocate(kInitialCapacity);
        return;
    }
    // The extra byte keeps the capacity at bits / 8 + 1, the same margin Grow maintains.
    Allocate(iLength + 1);
    memcpy(m_Data, iBuffer, iLength);
    m_BitCount = 8 * iLength;
}

ZMBitStream::~ZMBitStream() {
    delete[] m_Data;
}

// Does not free the old buffer, so a caller that already has one deletes it first, as Reset does.
void ZMBitStream::Allocate(int iCapacity) {
    m_Data = new BYTE[iCapacity]();
    m_Capacity = iCapacity;
}

void ZMBitStream::Reset() {
    delete[] m_Data;
    Allocate(kInitialCapacity);
    m_BitCount = 0;
    m_ReadError = FALSE;
}

// Despite the name, the stream keeps its own buffer and contents. An empty stream still yields a
// one-byte block, so the result can be deleted like any other.
BYTE *ZMBitStream::Detach(int *oBitCount) const {
    int bytes = BytesFor(m_BitCount);
    BYTE *copy = new BYTE[bytes > 0 ? bytes : 1]();
    memcpy(copy, m_Data, bytes);
    if (oBitCount)
        *oBitCount = m_BitCount;
    return copy;
}

// Must run before Append. With 250 bits in 32 bytes, eight more need 258 / 8 + 1 = 33 bytes, so
// the capacity doubles to 64.
void ZMBitStream::Grow(int iBits) {
    int needed = (m_BitCount + iBits) / 8 + 1;
    if (needed <= m_Capacity)
        return;
    int capacity = m_Capacity;
    while (capacity < needed)
        capacity *= 2;
    BYTE *data = new BYTE[capacity]();
    memcpy(data, m_Data, BytesFor(m_BitCount));
    delete[] m_Data;
    m_Data = data;
    m_Capacity = capacity;
}

void ZMBitStream::Append(BOOL iBit) {
    if (iBit)
        m_Data[m_BitCount / 8] |= static_cast<BYTE>(1 << (m_BitCount % 8));
    else
        m_Data[m_BitCount / 8] &= static_cast<BYTE>(~(1 << (m_BitCount % 8)));
    ++m_BitCount;
}

// Any character other than '1' is stored as 0, and null text counts as empty.
void ZMBitStream::WriteBitString(const char *iText) {
    int length = iText ? static_cast<int>(strlen(iText)) : 0;
    Grow(length);
    for (int i = 0; i < length; ++i)
        Append(iText[i] == '1');
}

// The last character goes in first, so the text reads back as a binary number: "100" is stored as
// 0, 0, 1, and ReadBits gives 4.
void ZMBitStream::WriteBitStringReversed(const char *iText) {
    int length = iText ? static_cast<int>(strlen(iText)) : 0;
    Grow(length);
    for (int i = length - 1; i >= 0; --i)
        Append(iText[i] == '1');
}

void ZMBitStream::WriteRepeated(char iBit, int iCount) {
    if (iCount <= 0)
        return;
    Grow(iCount);
    for (int i = 0; i < iCount; ++i)
        Append(iBit == '1');
}

void ZMBitStream::WriteByte(BYTE iValue) {
    WriteBits(8, iValue);
}

void ZMBitStream::WriteDword(DWORD iValue) {
    WriteBits(32, iValue);
}

void ZMBitStream::WriteBits(int iCount, DWORD iValue) {
    if (iCount <= 0)
        return;
    Grow(iCount);
    for (int i = 0; i < iCount && i < 32; ++i)
        Append((iValue >> i) & 1);
}

// Unlike WriteDword, the high bit goes first: the value 1 written to an empty stream gives the
// bytes 00 80.
void ZMBitStream::WriteWord(WORD iValue) {
    WriteBitsMSBFirst(16, iValue);
}

void ZMBitStream::WriteBitsMSBFirst(int iCount, DWORD iValue) {
    if (iCount <= 0)
        return;
    if (iCount > 32)
        iCount = 32;
    Grow(iCount);
    for (int i = iCount - 1; i >= 0; --i)
        Append((iValue >> i) & 1);
}

void ZMBitStream::WriteBytes(const BYTE *iBuffer, int iLength) {
    for (int i = 0; iBuffer && i < iLength; ++i)
        WriteByte(iBuffer[i]);
}

void ZMBitStream::WriteWords(const WORD *iBuffer, int iCount) {
    for (int i = 0; iBuffer && i < iCount; ++i)
        WriteWord(iBuffer[i]);
}

void ZMBitStream::WriteDwords(const DWORD *iBuffer, int iCount) {
    for (int i = 0; iBuffer && i < iCount; ++i)
        WriteDword(iBuffer[i]);
}

void ZMBitStream::WriteStream(const ZMBitStream &iOther) {
    // The count is fixed before the loop, so appending a stream to itself ends after its original
    // bits.
    int count = iOther.m_BitCount;
    Grow(count);
    for (int i = 0; i < count; ++i)
        Append(iOther.GetBit(i));
}

BOOL ZMBitStream::GetBit(int iPos) const {
    if (iPos < 0 || iPos >= m_BitCount) {
        m_ReadError = TRUE;
        return FALSE;
    }
    return (m_Data[iPos / 8] >> (iPos % 8)) & 1;
}

void ZMBitStream::SetBit(int iPos) {
    if (iPos >= 0 && iPos < m_BitCount)
        m_Data[iPos / 8] |= static_cast<BYTE>(1 << (iPos % 8));
}

void ZMBitStream::ClearBit(int iPos) {
    if (iPos >= 0 && iPos < m_BitCount)
        m_Data[iPos / 8] &= static_cast<BYTE>(~(1 << (iPos % 8)));
}

DWORD ZMBitStream::ReadBits(int iCount, int iPos) const {
    DWORD value = 0;
    for (int i = 0; i < iCount && i < 32; ++i)
        value |= static_cast<DWORD>(GetBit(iPos + i)) << i;
    return value;
}

WORD ZMBitStream::ReadWord(int iPos) const {
    int pos = iPos;
    return static_cast<WORD>(ReadBitsMSBFirst(&pos, 16));
}

// Bits 1, 0, 1 give 5. The position moves on even when the read ran past the end, so only the
// error flag tells the two cases apart.
DWORD ZMBitStream::ReadBitsMSBFirst(int *ioPos, int iCount) const {
    DWORD value = 0;
    for (int i = 0; i < iCount; ++i)
        value = (value << 1) | static_cast<DWORD>(GetBit(*ioPos + i));
    if (iCount > 0)
        *ioPos += iCount;
    return value;
}

void ZMBitStream::GetBitString(int iPos, int iLength, XString *oText) const {
    if (!oText)
        return;
    XString text;
    for (int i = 0; i < iLength; ++i)
        text += GetBitChar(iPos + i);
    *oText = text;
}

void ZMBitStream::PopBitString(int iLength, XString *oText) {
    // Clamping here keeps the reads below inside the stream, so popping too much does not set the
    // read error. The bits are removed even when oText is null.
    if (iLength > m_BitCount)
        iLength = m_BitCount;
    if (iLength < 0)
        iLength = 0;
    GetBitString(0, iLength, oText);
    int remaining = m_BitCount - iLength;
    // Moves the rest down in ascending order, so a bit is read before it is overwritten. Popping 3
    // of 10 bits moves bits 3 to 9 to 0 to 6, then clears 7 to 9.
    for (int i = 0; i < remaining; ++i) {
        if (GetBit(i + iLength))
            SetBit(i);
        else
            ClearBit(i);
    }
    for (int i = remaining; i < m_BitCount; ++i)
        ClearBit(i);
    // Lowered last, because ClearBit ignores positions at or beyond the count.
    m_BitCount = remaining;
}
