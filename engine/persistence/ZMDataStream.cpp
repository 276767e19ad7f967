// Data streams: the operations every stream shares, and the memory and file
// streams.

#include "engine/persistence/ZMDataStream.h"

#include "engine/persistence/ZMDataPacking.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/files/YxFile.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>

namespace {

// A failed read leaves zeros rather than whatever the caller's memory held.
int Refuse(void *oDestination, int iLength) {
    // Callers also refuse negative lengths through here; memset would take one as a huge size.
    if (oDestination && iLength > 0)
        memset(oDestination, 0, iLength);
    return 0;
}

} // namespace

char *ZMDataStream::ReadString() {
    // A stored word of 0x80000000 or more turns negative here and is refused like 0. After a
    // refusal the four length bytes stay consumed. For length 5 the string takes 6 bytes, the last
    // for the terminator.
    int length = static_cast<int>(ReadDword());
    if (length < 1 || !Fits(length))
        return nullptr;
    const BYTE *bytes = Take(length);
    if (!bytes)
        return nullptr;
    char *text = static_cast<char *>(YxMemoryManager::Instance()->Malloc(length + 1));
    memcpy(text, bytes, length);
    text[length] = 0;
    return text;
}

ZMStateChunk *ZMDataStream::ReadStateChunk(int iSize, ZMFile *iFile) {
    const BYTE *stored = iSize > 0 ? Take(iSize) : nullptr;
    if (!stored)
        return nullptr;
    return ZMReadStateChunk(stored, iSize, iFile);
}

DWORD ZMDataStream::ComputeCRC(int iLength, DWORD iSeed) {
    // Passing one result in as the next iSeed chains blocks: two calls over 100 bytes each give
    // the checksum of one call over 200.
    const BYTE *bytes = iLength > 0 ? Take(iLength) : nullptr;
    return bytes ? ZMComputeDataCRC(bytes, iLength, iSeed) : iSeed;
}

ZMDataStream *ZMDataStream::ExtractToMemory(int iLength) {
    const BYTE *bytes = iLength > 0 ? Take(iLength) : nullptr;
    if (!bytes)
        return nullptr;
    // Copied because what Take returns lasts only until the next operation; the new stream starts
    // at position 0 and owns its bytes.
    ZMMemoryDataStream *copy = new ZMMemoryDataStream(iLength);
    memcpy(copy->GetBuffer(), bytes, iLength);
    return copy;
}

int ZMDataStream::ExtractToFile(const char *iFileName, int iLength) {
    // Taken before the file is opened, so that a failed open still leaves the position past the
    // bytes.
    const BYTE *bytes = iLength > 0 ? Take(iLength) : nullptr;
    if (!bytes)
        return 0;
    YxFile file;
    if (!file.Open(iFileName, YXFILE_WRITE))
        return 0;
    BOOL written = file.Write(bytes, iLength) == iLength;
    // Close comes first in the test so that it runs even after a short write, and its own failure
    // counts too.
    return file.Close() && written;
}

int ZMDataStream::WriteStateChunk(ZMStateChunk *iChunk) {
    // A first pass without a destination yields the size, the second fills a buffer of that size.
    // The result leaves out the word in front: a form of 120 bytes moves the stream by 124 and
    // returns 120.
    int size = iChunk ? iChunk->WriteStoredForm(nullptr) : 0;
    DWORD word = static_cast<DWORD>(size);
    Write(&word, sizeof(word));
    if (size > 0) {
        YxScratch stored(size);
        iChunk->WriteStoredForm(stored.GetData());
        Write(stored.GetData(), size);
    }
    return size;
}

ZMDataStream *ZMDataStream::Pack(int iLength, int iLevel) {
    int start = Position();
    const BYTE *bytes = iLength > 0 ? Take(iLength) : nullptr;
    if (!bytes)
        return nullptr;
    int packedSize = 0;
    BYTE *packed = ZMPackData(bytes, iLength, packedSize, iLevel);
    // Only after packing, since moving the stream may invalidate the taken bytes. It runs before
    // the result is tested, so the position comes back on failure too.
    Seek(start);
    return packed ? ZMMemoryDataStream::Adopt(packed, packedSize) : nullptr;
}

ZMMemoryDataStream::ZMMemoryDataStream(int iSize, void *iBuffer) {
    SetBuffer(static_cast<BYTE *>(iBuffer), iBuffer && iSize > 0 ? iSize : 0);
}

ZMMemoryDataStream::ZMMemoryDataStream(int iSize) {
    if (iSize <= 0)
        return;
    SetBuffer(new BYTE[iSize](), iSize);
    m_OwnsBuffer = TRUE;
}

ZMMemoryDataStream::~ZMMemoryDataStream() {
    if (m_OwnsBuffer)
        delete[] m_Buffer;
}

ZMMemoryDataStream *ZMMemoryDataStream::Adopt(BYTE *iBuffer, int iSize) {
    ZMMemoryDataStream *stream = new ZMMemoryDataStream(iSize, iBuffer);
    stream->m_OwnsBuffer = iBuffer != nullptr;
    return stream;
}

void ZMMemoryDataStream::SetBuffer(BYTE *iBuffer, int iSize) {
    m_Buffer = iBuffer;
    m_Size = iSize;
    m_ReadCursor = iBuffer;
    m_ReadEnd = iBuffer ? iBuffer + iSize : nullptr;
}

int ZMMemoryDataStream::Write(const void *iSource, int iLength) {
    // Reads and writes share one cursor and the buffer never grows: a write that does not fit
    // whole is refused with nothing copied.
    if (!HasRoom(iLength) || (!iSource && iLength > 0))
        return 0;
    if (iLength > 0)
        memcpy(m_ReadCursor, iSource, iLength);
    m_ReadCursor += iLength;
    return 1;
}

// What the inline copy leaves: empty reads, reads past the end and reads
// into no destination.
int ZMMemoryDataStream::ReadBytes(void *oDestination, int iLength) {
    if (!HasRoom(iLength) || (!oDestination && iLength > 0))
        return Refuse(oDestination, iLength);
    if (iLength > 0)
        memcpy(oDestination, m_ReadCursor, iLength);
    m_ReadCursor += iLength;
    return 1;
}

BOOL ZMMemoryDataStream::Seek(int iPosition) {
    if (iPosition < 0 || iPosition > m_Size)
        return FALSE;
    m_ReadCursor = m_Buffer + iPosition;
    return TRUE;
}

BOOL ZMMemoryDataStream::Skip(int iCount) {
    if (!HasRoom(iCount))
        return FALSE;
    m_ReadCursor += iCount;
    return TRUE;
}

const BYTE *ZMMemoryDataStream::Take(int iLength) {
    if (!HasRoom(iLength) || !m_Buffer)
        return nullptr;
    const BYTE *bytes = m_ReadCursor;
    m_ReadCursor += iLength;
    return bytes;
}

ZMDataStream *ZMMemoryDataStream::UnPack(int iUnpackedSize, int iPackedSize) {
    if (iPackedSize <= 0 || iUnpackedSize < 0 || !HasRoom(iPackedSize))
        return nullptr;
    // The new stream inflates straight from this buffer, which must outlive it. The cursor then
    // passes the whole packed block at once, however much of it is ever inflated.
    ZMDataStream *inflated = new ZMMemoryInflateDataStream(m_ReadCursor, iUnpackedSize, iPackedSize);
    m_ReadCursor += iPackedSize;
    return inflated;
}

ZMFileDataStream::ZMFileDataStream(const char *iFileName, BOOL iWrite) : m_OwnedFile(new YxFile) {
    if (!m_OwnedFile->Open(iFileName, iWrite ? YXFILE_WRITE : YXFILE_READ))
        return;
    // Set only after a successful open: otherwise m_Stream stays null and the other operations
    // refuse, while the destructor still deletes the YxFile.
    m_Stream = m_OwnedFile;
    m_Size = iWrite ? 0 : m_Stream->Size();
}

ZMFileDataStream::ZMFileDataStream(YxStream *iStream)
    : m_Stream(iStream), m_Size(iStream ? iStream->Size() : 0) {}

ZMFileDataStream::~ZMFileDataStream() {
    delete m_OwnedFile;
}

BOOL ZMFileDataStream::IsValid() {
    return m_Stream && m_Stream->IsValid();
}

int ZMFileDataStream::Position() {
    return m_Stream ? m_Stream->Tell() : 0;
}

int ZMFileDataStream::Write(const void *iSource, int iLength) {
    if (!m_Stream || iLength < 0 || (!iSource && iLength > 0))
        return 0;
    if (iLength > 0 && m_Stream->Write(iSource, iLength) != iLength)
        return 0;
    // Only writing past the end grows the size: in a stream of 100 bytes, 10 written at 40 leave
    // it at 100, while 70 written there make it 110.
    int end = Position();
    if (end > m_Size)
        m_Size = end;
    return 1;
}

int ZMFileDataStream::ReadBytes(void *oDestination, int iLength) {
    if (!m_Stream || !Fits(iLength) || (!oDestination && iLength > 0))
        return Refuse(oDestination, iLength);
    if (iLength > 0 && m_Stream->Read(oDestination, iLength) != iLength)
        return Refuse(oDestination, iLength);
    return 1;
}

BOOL ZMFileDataStream::Seek(int iPosition) {
    return m_Stream && iPosition >= 0 && iPosition <= m_Size && m_Stream->Seek(iPosition, YXSEEK_BEGIN);
}

BOOL ZMFileDataStream::Skip(int iCount) {
    return m_Stream && Fits(iCount) && m_Stream->Seek(iCount, YXSEEK_CURRENT);
}

const BYTE *ZMFileDataStream::Take(int iLength) {
    if (!m_Stream || !Fits(iLength))
        return nullptr;
    // File bytes are not kept in memory, so they are read into a scratch buffer that the next Take
    // overwrites.
    m_Scratch.Resize(iLength + 4);
    return Read(m_Scratch.Begin(), iLength) ? m_Scratch.Begin() : nullptr;
}

ZMDataStream *ZMFileDataStream::UnPack(int iUnpackedSize, int iPackedSize) {
    if (!m_Stream || iPackedSize <= 0 || iUnpackedSize < 0 || !Fits(iPackedSize))
        return nullptr;
    // Built before the skip, because the inflating stream takes the source's current position as
    // the start of its block. It goes on reading through m_Stream, which must outlive it.
    ZMDataStream *inflated = new ZMInflateDataStream(m_Stream, iUnpackedSize, iPackedSize);
    Skip(iPackedSize);
    return inflated;
}
