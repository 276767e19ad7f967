/*
 * Serves reads from one aligned block held in memory and keeps a position of its own, apart from
 * that of the underlying file. Read turns the position into a block and an offset in it, and
 * LoadBlock fills the cache when another block is needed. Write goes straight to the file and
 * drops the block if it overlaps. Operations that bypass the cache first move the file to the
 * position and afterwards take over where the file ended up.
 */
#include "foundation/files/YxCachedFile.h"

#include "foundation/log/YxLogger.h"
#include "foundation/memory/YxAligned.h"
#include "foundation/system/YxLibrary.h"

#include <cstring>

namespace {

BYTE *NewCache(int iBlockSize) {
    return static_cast<BYTE *>(YxNewAligned(iBlockSize, 64));
}

} // namespace

// m_Cache is sized from m_BlockSize, which works because m_BlockSize is declared first and so is
// initialised first.
YxCachedFile::YxCachedFile(int iBlockSize)
    : m_BlockSize(iBlockSize > 0 ? iBlockSize : DEFAULTBLOCKSIZE), m_Cache(NewCache(m_BlockSize)) {}

YxCachedFile::~YxCachedFile() {
    YxDeleteAligned(m_Cache);
}

void YxCachedFile::SetCacheSize(int iBlockSize) {
    if (iBlockSize <= 0 || iBlockSize == m_BlockSize)
        return;
    YxDeleteAligned(m_Cache);
    m_BlockSize = iBlockSize;
    m_Cache = NewCache(m_BlockSize);
    m_CachedOffset = -1;
    m_CachedBytes = 0;
}

// Without the reset, a block left from the previous file would answer reads of the new one at the
// same offset.
BOOL YxCachedFile::Open(const char *iName, int iMode) {
    m_CachedOffset = -1;
    m_CachedBytes = 0;
    m_Position = 0;
    return YxFile::Open(iName, iMode);
}

BOOL YxCachedFile::Close() {
    m_CachedOffset = -1;
    m_CachedBytes = 0;
    return YxFile::Close();
}

// A negative result is accepted here; Read and Write then return 0.
BOOL YxCachedFile::Seek(int iOffset, int iOrigin) {
    switch (iOrigin) {
    case YXSEEK_END:
        m_Position = Size() + iOffset;
        break;
    case YXSEEK_CURRENT:
        m_Position += iOffset;
        break;
    default:
        m_Position = iOffset;
        break;
    }
    return TRUE;
}

BOOL YxCachedFile::LoadBlock(int iOffset) {
    // Marked empty before reading, because even a failed read may overwrite the buffer that the
    // old offset described.
    m_CachedOffset = -1;
    m_CachedBytes = 0;
    if (!m_Cache || !YxFile::Seek(iOffset, YXSEEK_BEGIN))
        return FALSE;
    // Items of one byte give the count of a short last block, where YxFile::Read would return 0.
    int bytes = YxFile::ReadItems(m_Cache, 1, m_BlockSize);
    if (bytes <= 0)
        return FALSE;
    m_CachedOffset = iOffset;
    m_CachedBytes = bytes;
    return TRUE;
}

int YxCachedFile::Read(void *oBuffer, int iLength) {
    if (!oBuffer || iLength <= 0 || m_Position < 0 || !GetHandle())
        return 0;
    BYTE *out = static_cast<BYTE *>(oBuffer);
    int done = 0;
    while (done < iLength) {
        // With blocks of 32768, a read of 70000 bytes at 32000 copies 768 from block 0, reads two
        // whole blocks directly, then loads block 98304 for the last 3696.
        int block = m_Position - m_Position % m_BlockSize;
        int inBlock = m_Position - block;
        int left = iLength - done;
        if (block != m_CachedOffset && inBlock == 0 && left >= m_BlockSize) {
            // A whole block inside the request goes straight to the caller.
            if (!YxFile::Seek(block, YXSEEK_BEGIN))
                break;
            int bytes = YxFile::ReadItems(out + done, 1, m_BlockSize);
            done += bytes > 0 ? bytes : 0;
            m_Position += bytes > 0 ? bytes : 0;
            if (bytes < m_BlockSize)
                break;
            continue;
        }
        if (block != m_CachedOffset && !LoadBlock(block))
            break;
        // Zero or negative when the position is at or past the end of the file: 100 cached bytes
        // and an offset of 200 give -100.
        int available = m_CachedBytes - inBlock;
        if (available <= 0)
            break;
        int length = left < available ? left : available;
        memcpy(out + done, m_Cache + inBlock, length);
        done += length;
        m_Position += length;
    }
    return done;
}

int YxCachedFile::Write(const void *iBuffer, int iLength) {
    if (!GetHandle() || m_Position < 0 || !YxFile::Seek(m_Position, YXSEEK_BEGIN))
        return 0;
    int written = YxFile::Write(iBuffer, iLength);
    // Compares with the full block size, not m_CachedBytes: a write just after a short last block
    // extends it, and the cached length would then end reads too early.
    if (m_CachedOffset >= 0 && m_Position < m_CachedOffset + m_BlockSize &&
        m_Position + written > m_CachedOffset) {
        m_CachedOffset = -1;
        m_CachedBytes = 0;
    }
    m_Position += written;
    return written;
}

void YxCachedFile::SyncFile() {
    if (GetHandle() && m_Position >= 0)
        YxFile::Seek(m_Position, YXSEEK_BEGIN);
}

void YxCachedFile::FollowFile() {
    // The base version is named because this class's Tell would only return m_Position.
    int here = YxFile::Tell();
    if (here >= 0)
        m_Position = here;
}

BOOL YxCachedFile::ReadLine(char *oBuffer, int iSize) {
    Uncached(201, "GetString");
    SyncFile();
    BOOL read = YxFile::ReadLine(oBuffer, iSize);
    FollowFile();
    return read;
}

int YxCachedFile::Flush() {
    Uncached(208, "Flush");
    return YxFile::Flush();
}

int YxCachedFile::ReadItems(void *oBuffer, int iItemSize, int iItemCount) {
    Uncached(215, "ReadItems");
    SyncFile();
    int items = YxFile::ReadItems(oBuffer, iItemSize, iItemCount);
    FollowFile();
    return items;
}

void YxCachedFile::Uncached(int iLine, const char *iOperation) {
    YxLogger::Instance()
        ->SetSource(YxLibraryLogCategory, YXLOG_WARNING, iLine, ".\\Sources\\YxCachedFile")
        ->Report("%s : Not Cached", iOperation);
}
