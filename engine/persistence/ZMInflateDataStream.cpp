// Data streams that inflate a zlib block while it is read, 64 KB at a time.

#include "engine/persistence/ZMDataPacking.h"
#include "engine/persistence/ZMDataStream.h"
#include "foundation/files/YxFile.h"

#include <cstring>

ZMInflatingDataStream::ZMInflatingDataStream(int iUnpackedSize, int iPackedSize, int iFlush)
    : m_Flush(iFlush) {
    memset(&m_Zip, 0, sizeof(m_Zip));
    if (inflateInit(&m_Zip) != Z_OK)
        return;
    m_Block = new BYTE[2 * HALFBUFFER];
    m_Input = m_Block;
    m_Output = m_Block + HALFBUFFER;
    m_ReadCursor = m_ReadEnd = m_OutputEnd = m_Output;
    m_UnpackedSize = iUnpackedSize > 0 ? iUnpackedSize : 0;
    m_PackedSize = m_PackedLeft = iPackedSize > 0 ? iPackedSize : 0;
}

ZMInflatingDataStream::~ZMInflatingDataStream() {
    if (m_Block)
        inflateEnd(&m_Zip);
    delete[] m_Block;
}

// Fills [oDestination, + iLength) as far as the block goes; -1 when it is
// damaged or its packed bytes cannot be had.
int ZMInflatingDataStream::Inflate(BYTE *oDestination, int iLength) {
    if (m_Ended)
        return 0;
    m_Zip.next_out = oDestination;
    m_Zip.avail_out = static_cast<uInt>(iLength);
    while (m_Zip.avail_out > 0) {
        if (m_Zip.avail_in == 0 && m_PackedLeft > 0 && !Refill())
            return -1;
        int result = inflate(&m_Zip, m_Flush);
        if (result == Z_STREAM_END) {
            m_Ended = TRUE;
            break;
        }
        if (result == Z_BUF_ERROR && m_Zip.avail_in == 0 && m_PackedLeft == 0)
            break; // the packed bytes end before the block does
        if (result != Z_OK)
            return -1;
    }
    return iLength - static_cast<int>(m_Zip.avail_out);
}

void ZMInflatingDataStream::DropOutput() {
    m_OutputOrigin = Offset();
    m_ReadCursor = m_OutputEnd = m_Output;
}

// Inline reads stop before the block's last byte, and stop altogether once
// the block proved damaged.
void ZMInflatingDataStream::SetWindow() {
    int held = static_cast<int>(m_OutputEnd - m_Output);
    int last = m_UnpackedSize - 1 - m_OutputOrigin;
    int end = held < last ? held : last;
    m_ReadEnd = m_Failed || end < m_ReadCursor - m_Output ? m_ReadCursor : m_Output + end;
}

void ZMInflatingDataStream::Fail(int iPosition) {
    m_Failed = TRUE;
    m_OutputOrigin = iPosition;
    m_ReadCursor = m_ReadEnd = m_OutputEnd = m_Output;
}

// Delivers the next iLength inflated bytes, or drops them for a null
// destination; FALSE when the block yields fewer. oDelivered receives the
// bytes written into the destination.
BOOL ZMInflatingDataStream::Produce(BYTE *oDestination, int iLength, int &oDelivered) {
    oDelivered = 0;
    while (iLength > 0) {
        int buffered = static_cast<int>(m_OutputEnd - m_ReadCursor);
        int n = 0;
        if (buffered > 0) {
            n = buffered < iLength ? buffered : iLength;
            if (oDestination)
                memcpy(oDestination + oDelivered, m_ReadCursor, n);
            m_ReadCursor += n;
        } else if (oDestination && iLength >= HALFBUFFER) {
            DropOutput();
            n = Inflate(oDestination + oDelivered, iLength);
            if (n <= 0)
                return FALSE;
            m_OutputOrigin += n;
        } else {
            DropOutput();
            int produced = Inflate(m_Output, HALFBUFFER);
            if (produced <= 0)
                return FALSE;
            m_OutputEnd = m_Output + produced;
        }
        if (oDestination)
            oDelivered += n;
        iLength -= n;
    }
    return TRUE;
}

// The block's checksum follows its last byte: a read that ends the block
// inflates on to it, so that damage is found by the time the data is done.
// A block that inflates to more than its declared size is damaged too.
BOOL ZMInflatingDataStream::CheckEnd() {
    if (m_OutputEnd > m_ReadCursor)
        return FALSE;
    BYTE beyond;
    return Inflate(&beyond, 1) == 0 && m_Ended;
}

int ZMInflatingDataStream::ReadBytes(void *oDestination, int iLength) {
    if (m_Failed || !Holds(iLength) || (!oDestination && iLength > 0)) {
        if (oDestination && iLength > 0)
            memset(oDestination, 0, iLength);
        return 0;
    }
    BYTE *destination = static_cast<BYTE *>(oDestination);
    int start = Offset();
    int delivered = 0;
    if (Produce(destination, iLength, delivered) && (start + iLength < m_UnpackedSize || CheckEnd())) {
        SetWindow();
        return 1;
    }
    // Only what the block really yielded is taken back: a damaged block
    // costs no more time than it holds, whatever size it declares.
    Fail(start);
    if (delivered > 0)
        memset(destination, 0, delivered);
    return 0;
}

BOOL ZMInflatingDataStream::Rewind() {
    if (!m_Block || inflateReset(&m_Zip) != Z_OK)
        return FALSE;
    m_Zip.avail_in = 0;
    m_PackedLeft = m_PackedSize;
    m_OutputOrigin = 0;
    m_ReadCursor = m_OutputEnd = m_Output;
    m_Ended = FALSE;
    m_Failed = FALSE;
    SetWindow();
    return TRUE;
}

// Bytes the output still holds are read again from it; only a position
// before them inflates the block again from its start.
BOOL ZMInflatingDataStream::Seek(int iPosition) {
    if (iPosition < 0 || iPosition > m_UnpackedSize)
        return FALSE;
    if (iPosition < Offset()) {
        if (!m_Failed && iPosition >= m_OutputOrigin) {
            m_ReadCursor = m_Output + (iPosition - m_OutputOrigin);
            SetWindow();
            return TRUE;
        }
        if (!Rewind())
            return FALSE;
    }
    return Skip(iPosition - Offset());
}

BOOL ZMInflatingDataStream::Skip(int iCount) {
    if (m_Failed || !Holds(iCount))
        return FALSE;
    int start = Offset();
    int delivered;
    if (!Produce(nullptr, iCount, delivered)) {
        Fail(start);
        return FALSE;
    }
    SetWindow();
    return TRUE;
}

// Bytes that lie whole in the output are answered from it. Others gather in
// the scratch, which grows piece by piece as the block yields them, each
// piece as large as all before it, so that memory follows what the block
// holds.
const BYTE *ZMInflatingDataStream::Take(int iLength) {
    if (m_Failed || !Holds(iLength))
        return nullptr;
    const BYTE *held = m_ReadCursor;
    if (iLength <= m_ReadEnd - m_ReadCursor) {
        m_ReadCursor += iLength;
        return held;
    }
    int start = Offset();
    int done = 0;
    while (done < iLength) {
        int piece = done > HALFBUFFER ? done : HALFBUFFER;
        piece = piece < iLength - done ? piece : iLength - done;
        m_Scratch.Resize(done + piece + 4);
        if (!Read(m_Scratch.Begin() + done, piece)) {
            Fail(start); // damaged: nothing taken, and nothing more to read
            return nullptr;
        }
        done += piece;
    }
    return m_Scratch.Begin();
}

ZMDataStream *ZMInflatingDataStream::UnPack(int iUnpackedSize, int iPackedSize) {
    const BYTE *packed = iPackedSize > 0 ? Take(iPackedSize) : nullptr;
    BYTE *data = packed ? ZMUnPackData(iUnpackedSize, packed, iPackedSize) : nullptr;
    return data ? ZMMemoryDataStream::Adopt(data, iUnpackedSize) : nullptr;
}

ZMInflateDataStream::ZMInflateDataStream(YxStream *iSource, int iUnpackedSize, int iPackedSize)
    : ZMInflatingDataStream(iUnpackedSize, iPackedSize, Z_SYNC_FLUSH), m_Source(iSource),
      m_SourceStart(iSource ? iSource->Tell() : 0) {}

BOOL ZMInflateDataStream::Refill() {
    if (!m_Source)
        return FALSE;
    int length = m_PackedLeft < HALFBUFFER ? m_PackedLeft : HALFBUFFER;
    int resume = m_Source->Tell();
    BOOL read = m_Source->Seek(m_SourceStart + (m_PackedSize - m_PackedLeft), YXSEEK_BEGIN) &&
                m_Source->Read(m_Input, length) == length;
    m_Source->Seek(resume, YXSEEK_BEGIN);
    if (!read)
        return FALSE;
    m_Zip.next_in = m_Input;
    m_Zip.avail_in = static_cast<uInt>(length);
    m_PackedLeft -= length;
    return TRUE;
}

ZMMemoryInflateDataStream::ZMMemoryInflateDataStream(const BYTE *iPacked, int iUnpackedSize, int iPackedSize)
    : ZMInflatingDataStream(iUnpackedSize, iPacked ? iPackedSize : 0, Z_NO_FLUSH), m_Packed(iPacked) {}

BOOL ZMMemoryInflateDataStream::Refill() {
    m_Zip.next_in = const_cast<Bytef *>(m_Packed + (m_PackedSize - m_PackedLeft));
    m_Zip.avail_in = static_cast<uInt>(m_PackedLeft);
    m_PackedLeft = 0;
    return TRUE;
}
