#pragma once
// A file read through a cache of one block: reads are served from whole
// blocks aligned on multiples of the block size, so many small reads of
// nearby bytes (archive entries, chunk headers) cost one system read each
// block. The position is the cache's own; the file is moved only to fill a
// block or to write.

#include "foundation/files/YxFile.h"

class YxCachedFile : public YxFile {
public:
    static constexpr int DEFAULTBLOCKSIZE = 32768;

    explicit YxCachedFile(int iBlockSize = DEFAULTBLOCKSIZE);
    ~YxCachedFile() override;

    // A new block size drops what is cached.
    void SetCacheSize(int iBlockSize);
    int GetCacheSize() const { return m_BlockSize; }

    BOOL Open(const char *iName, int iMode) override;
    BOOL Close() override;
    int Tell() override { return m_Position; }
    // Sets the position only: YXSEEK_BEGIN at iOffset, YXSEEK_END at the size
    // plus iOffset, YXSEEK_CURRENT iOffset from the position. TRUE.
    BOOL Seek(int iOffset, int iOrigin) override;
    // Returns the bytes really read, fewer than asked at the end of the file;
    // the position moves by as many.
    int Read(void *oBuffer, int iLength) override;
    // Writes at the position; a cached block it overlaps is dropped.
    int Write(const void *iBuffer, int iLength) override;
    // Not served by the cache (a warning says so); they read at the position.
    BOOL ReadLine(char *oBuffer, int iSize) override;
    int Flush() override;
    int ReadItems(void *oBuffer, int iItemSize, int iItemCount) override;

    // The file offset of the cached block, -1 when nothing is cached.
    int GetCachedBlock() const { return m_CachedOffset; }

private:
    // Reads the block at iOffset into the cache; FALSE when nothing is there.
    BOOL LoadBlock(int iOffset);
    // Moves the file to the position, for the operations that bypass the cache.
    void SyncFile();
    // Takes the file's position after such an operation.
    void FollowFile();
    void Uncached(int iLine, const char *iOperation);

    int m_Position = 0;
    int m_BlockSize;
    BYTE *m_Cache;
    int m_CachedOffset = -1;
    int m_CachedBytes = 0; // fewer than a block at the end of the file
};
