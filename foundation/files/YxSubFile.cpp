/*
 * Maps a window's own position onto an underlying stream that others may move too. A seek sets the
 * position and moves the stream; a read or write first clips its length and puts the stream back
 * in place, then advances by what was moved.
 */
#include "foundation/files/YxSubFile.h"

#include <cstdint>

BOOL YxSubFile::Open(YxStream *iStream, int iStart, int iSize) {
    m_Stream = iStream;
    m_Start = iStart;
    m_Size = iSize;
    m_Position = 0;
    return m_Stream && m_Stream->Seek(m_Start, YXSEEK_BEGIN);
}

BOOL YxSubFile::IsValid() {
    // Widened to 64 bits so that start plus size cannot overflow an int.
    return m_Stream && m_Stream->IsValid() && m_Size != 0 &&
           int64_t(m_Stream->Size()) >= int64_t(m_Start) + m_Size;
}

BOOL YxSubFile::Seek(int iOffset, int iOrigin) {
    if (!m_Stream)
        return FALSE;
    switch (iOrigin) {
    case YXSEEK_END:
        // The offset counts back from the end: size 100 and offset 30 give position 70.
        m_Position = m_Size - iOffset;
        break;
    case YXSEEK_CURRENT:
        m_Position += iOffset;
        break;
    default:
        m_Position = iOffset;
        break;
    }
    return m_Stream->Seek(m_Start + m_Position, YXSEEK_BEGIN);
}

int YxSubFile::PrepareTransfer(int iLength) {
    if (!m_Stream || iLength <= 0 || m_Position < 0 || m_Position >= m_Size)
        return 0;
    // With size 100 and position 90, a request for 40 bytes becomes 10.
    int length = iLength < m_Size - m_Position ? iLength : m_Size - m_Position;
    int here = m_Start + m_Position;
    if (m_Stream->Tell() != here && !m_Stream->Seek(here, YXSEEK_BEGIN))
        return 0;
    return length;
}

int YxSubFile::Read(void *oBuffer, int iLength) {
    int length = PrepareTransfer(iLength);
    int moved = length > 0 ? m_Stream->Read(oBuffer, length) : 0;
    m_Position += moved;
    return moved;
}

int YxSubFile::Write(const void *iBuffer, int iLength) {
    int length = PrepareTransfer(iLength);
    int moved = length > 0 ? m_Stream->Write(iBuffer, length) : 0;
    m_Position += moved;
    return moved;
}
