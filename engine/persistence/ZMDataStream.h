#pragma once
// The byte streams through which compositions are read and written: over
// memory, over a foundation stream, and two that inflate a zlib block while
// it is read. Besides bytes they carry state chunks in stored form, compute
// Adler-32 checksums and compress and decompress blocks into new streams.
//
// Reads check the position and the length against the size: a read that
// does not fit fails (0, nothing moved), as does every read of a damaged
// compressed block.

#include "engine/persistence/ZMChunkServices.h"
#include "engine/persistence/ZMPoolAllocated.h"
#include "foundation/containers/XArray.h"

#include <zlib.h>

class YxFile;
class YxStream;
class ZMStateChunk;

class ZMDataStream : public ZMPoolAllocated {
public:
    virtual ~ZMDataStream() = default;

    // Both return 1 when all iLength bytes moved, else 0. Reads that fit in
    // the bytes a stream keeps in memory are copied inline, without a call:
    // the composition file reads its sizes and headers a word at a time.
    virtual int Write(const void *iSource, int iLength) = 0;
    int Read(void *oDestination, int iLength) {
        if (iLength > 0 && iLength <= m_ReadEnd - m_ReadCursor && oDestination) {
            __builtin_memcpy(oDestination, m_ReadCursor, iLength);
            m_ReadCursor += iLength;
            return 1;
        }
        return ReadBytes(oDestination, iLength);
    }
    // A 32-bit length, then that many bytes, as a new NUL-terminated engine
    // string (from the memory manager). Null for a length below 1 or beyond
    // what remains.
    virtual char *ReadString();
    // 0 when the four bytes are not there.
    DWORD ReadDword() {
        DWORD value = 0;
        Read(&value, sizeof(value));
        return value;
    }
    virtual BOOL Seek(int iPosition) = 0;
    virtual BOOL Skip(int iCount) = 0;
    virtual BOOL IsValid() = 0;
    virtual int Size() = 0;
    virtual int Position() = 0;
    // The next iSize bytes as a chunk's stored form; null for a size of 0 or
    // less, past the end, or when the form is rejected. Advances by iSize.
    virtual ZMStateChunk *ReadStateChunk(int iSize, ZMFile *iFile);
    // Adler-32 of the next iLength bytes continuing from iSeed; advances.
    // Past the end: iSeed, nothing moved.
    virtual DWORD ComputeCRC(int iLength, DWORD iSeed);
    // A new memory stream holding a copy of the next iLength bytes; advances.
    virtual ZMDataStream *ExtractToMemory(int iLength);
    // Writes the next iLength bytes into a new file and advances by them
    // whether or not the file could be written; 1 when written.
    virtual int ExtractToFile(const char *iFileName, int iLength);
    // A new stream yielding the inflated form of the next iPackedSize bytes;
    // advances by them. Null for a packed size of 0 or less.
    virtual ZMDataStream *UnPack(int iUnpackedSize, int iPackedSize) = 0;
    // The stored size (0 for null) and the stored form; returns the size.
    virtual int WriteStateChunk(ZMStateChunk *iChunk);
    // A new memory stream holding the compression of the next iLength bytes
    // at a zlib level; null on failure. The position does not move.
    virtual ZMDataStream *Pack(int iLength, int iLevel);

protected:
    // Every read that Read does not copy inline: the stream's own copy, or
    // its refusal (0, zeros in the destination).
    virtual int ReadBytes(void *oDestination, int iLength) = 0;
    // The next iLength bytes, advancing past them; null (nothing moved) when
    // fewer remain. Valid until the next operation.
    virtual const BYTE *Take(int iLength) = 0;
    BOOL Fits(int iLength) { return iLength >= 0 && iLength <= Size() - Position(); }

    // The bytes from the position on that Read may copy inline, up to the
    // end; both null (nothing inline) unless a stream keeps them in memory.
    // A stream may end the window short of what it keeps, to see the reads
    // beyond it itself.
    BYTE *m_ReadCursor = nullptr;
    BYTE *m_ReadEnd = nullptr;
};

class ZMMemoryDataStream : public ZMDataStream {
public:
    // Over the caller's buffer, which stays the caller's.
    ZMMemoryDataStream(int iSize, void *iBuffer);
    // Over a new zeroed buffer of iSize bytes that the stream owns.
    explicit ZMMemoryDataStream(int iSize);
    ~ZMMemoryDataStream() override;
    ZMMemoryDataStream(const ZMMemoryDataStream &) = delete;
    ZMMemoryDataStream &operator=(const ZMMemoryDataStream &) = delete;
    // Takes a buffer from new[] that the stream then owns.
    static ZMMemoryDataStream *Adopt(BYTE *iBuffer, int iSize);

    int Write(const void *iSource, int iLength) override;
    BOOL Seek(int iPosition) override;
    BOOL Skip(int iCount) override;
    BOOL IsValid() override { return m_Buffer != nullptr; }
    int Size() override { return m_Size; }
    int Position() override { return static_cast<int>(m_ReadCursor - m_Buffer); }
    ZMDataStream *UnPack(int iUnpackedSize, int iPackedSize) override;

    BYTE *GetBuffer() const { return m_Buffer; }

protected:
    int ReadBytes(void *oDestination, int iLength) override;
    const BYTE *Take(int iLength) override;

private:
    // The whole buffer is the inline window: its cursor is the position.
    void SetBuffer(BYTE *iBuffer, int iSize);
    BOOL HasRoom(int iLength) const { return iLength >= 0 && iLength <= m_ReadEnd - m_ReadCursor; }

    BYTE *m_Buffer = nullptr;
    BOOL m_OwnsBuffer = FALSE;
    int m_Size = 0;
};

class ZMFileDataStream : public ZMDataStream {
public:
    // Opens the file for reading, or for writing when iWrite; owns it.
    ZMFileDataStream(const char *iFileName, BOOL iWrite = FALSE);
    // Around a foundation stream that stays the caller's.
    explicit ZMFileDataStream(YxStream *iStream);
    ~ZMFileDataStream() override;
    ZMFileDataStream(const ZMFileDataStream &) = delete;
    ZMFileDataStream &operator=(const ZMFileDataStream &) = delete;

    int Write(const void *iSource, int iLength) override;
    BOOL Seek(int iPosition) override;
    BOOL Skip(int iCount) override;
    BOOL IsValid() override;
    int Size() override { return m_Size; }
    int Position() override;
    ZMDataStream *UnPack(int iUnpackedSize, int iPackedSize) override;

protected:
    int ReadBytes(void *oDestination, int iLength) override;
    const BYTE *Take(int iLength) override;

private:
    YxStream *m_Stream = nullptr;
    YxFile *m_OwnedFile = nullptr;
    int m_Size = 0;
    XArray<BYTE> m_Scratch;
};

// What the two inflating streams share: a zlib inflater, 64 KB of input and
// 64 KB of output in one block, reads served from the output. The size a
// block declares costs nothing by itself: memory and time follow what it
// really inflates to, and a damaged block fails without taking anything.
// The output is the inline read window, short of the block's last byte: the
// read that ends the block checks what follows it.
class ZMInflatingDataStream : public ZMDataStream {
public:
    static constexpr int HALFBUFFER = 65536;

    ~ZMInflatingDataStream() override;
    ZMInflatingDataStream(const ZMInflatingDataStream &) = delete;
    ZMInflatingDataStream &operator=(const ZMInflatingDataStream &) = delete;

    // Inflated streams cannot be written.
    int Write(const void *, int) override { return 0; }
    // Rewinds for a position behind the current one, then inflates forward.
    BOOL Seek(int iPosition) override;
    BOOL Skip(int iCount) override;
    // FALSE once the block proved damaged.
    BOOL IsValid() override { return m_UnpackedSize > 0 && !m_Failed; }
    int Size() override { return m_UnpackedSize; }
    int Position() override { return Offset(); }
    // Reads the next packed bytes and inflates them in one call into a new
    // memory stream.
    ZMDataStream *UnPack(int iUnpackedSize, int iPackedSize) override;

protected:
    ZMInflatingDataStream(int iUnpackedSize, int iPackedSize, int iFlush);
    int ReadBytes(void *oDestination, int iLength) override;
    const BYTE *Take(int iLength) override;
    // Puts the next packed bytes (from m_PackedSize - m_PackedLeft on) in
    // the input or points the input at them; FALSE when they cannot be had.
    virtual BOOL Refill() = 0;

    z_stream m_Zip;
    BYTE *m_Input = nullptr;
    int m_PackedSize = 0;
    int m_PackedLeft = 0;

private:
    BOOL Rewind();
    // Inflates into [oDestination, + iLength); the bytes produced.
    int Inflate(BYTE *oDestination, int iLength);
    BOOL Produce(BYTE *oDestination, int iLength, int &oDelivered);
    BOOL CheckEnd();
    // Fits without the virtual calls.
    BOOL Holds(int iLength) const { return iLength >= 0 && iLength <= m_UnpackedSize - Offset(); }
    int Offset() const { return m_OutputOrigin + static_cast<int>(m_ReadCursor - m_Output); }
    // Empties the output, which then starts at the position.
    void DropOutput();
    void SetWindow();
    // Marks the block damaged and puts the position back at iPosition.
    void Fail(int iPosition);

    BYTE *m_Block = nullptr;
    BYTE *m_Output = nullptr;
    // The inflated bytes of the output end here; m_ReadCursor lies in them.
    BYTE *m_OutputEnd = nullptr;
    // The position of the output's first byte.
    int m_OutputOrigin = 0;
    int m_UnpackedSize = 0;
    int m_Flush;
    BOOL m_Ended = FALSE;
    BOOL m_Failed = FALSE;
    XArray<BYTE> m_Scratch;
};

// Inflates a block of a foundation stream, leaving the stream where it was
// after each refill so that its owner may go on reading past the block.
class ZMInflateDataStream : public ZMInflatingDataStream {
public:
    // The block starts at the source's position.
    ZMInflateDataStream(YxStream *iSource, int iUnpackedSize, int iPackedSize);

protected:
    BOOL Refill() override;

private:
    YxStream *m_Source;
    int m_SourceStart;
};

// Inflates a block in memory, which stays the caller's.
class ZMMemoryInflateDataStream : public ZMInflatingDataStream {
public:
    ZMMemoryInflateDataStream(const BYTE *iPacked, int iUnpackedSize, int iPackedSize);

protected:
    BOOL Refill() override;

private:
    const BYTE *m_Packed;
};
